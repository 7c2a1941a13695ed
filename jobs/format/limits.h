// Bounds that keep one template from exhausting memory or time.
#pragma once

#include <cstddef>

namespace varnock::jobs::format {

// A width or precision above this fails the field (and so the row falls back to its dump). A
// Telegram message carries at most 4096 characters, so a field wider than twice that can only be
// a mistake or an attack such as "{name:>2000000000}".
inline constexpr std::size_t MAX_FIELD_WIDTH = 10000;

// A filled row line longer than this (in bytes) fails. Generous enough for a GROUP_CONCAT result
// of 150000 characters with the template around it.
inline constexpr std::size_t MAX_LINE_BYTES = 4 * 1024 * 1024;

}  // namespace varnock::jobs::format

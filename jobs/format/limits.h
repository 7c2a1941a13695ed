// Bounds that keep one template from exhausting memory or time.
#pragma once

#include <cstddef>

namespace varnock::jobs::format {

// A width or precision above this fails the field (and so the row falls back to its dump). A
// Telegram message carries at most 4096 characters, so a field wider than twice that can only be
// a mistake or an attack such as "{name:>2000000000}".
inline constexpr std::size_t MAX_FIELD_WIDTH = 10000;

// A filled row line longer than this (in bytes) fails. Generous enough for several GROUP_CONCAT
// results (the session allows 150000 bytes each) with the template around them, and it bounds a
// message of 200 rows to about 200 MiB however the template multiplies its fields.
inline constexpr std::size_t MAX_LINE_BYTES = 1024 * 1024;

}  // namespace varnock::jobs::format

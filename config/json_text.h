// The JSON text of the configuration file: a guarded reader and the fixed writing format.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "config/document.h"

namespace varnock::config {

// Deepest nesting of arrays and objects that the file may hold. A real document is four levels
// deep; the bound keeps every recursive step (writing, copying, comparing) far from the stack's
// limit, whatever a hand-edited file holds.
inline constexpr std::size_t MAX_JSON_DEPTH = 512;

// Reads the bytes of config.json. Gives nullopt (and a description in `error`) for text that the
// program treats as damaged: empty, beginning with a UTF-8 byte-order mark, holding a NUL byte,
// invalid UTF-8, invalid JSON (trailing text, lone surrogate escapes and NaN included), nesting
// deeper than MAX_JSON_DEPTH, or a whole number beyond 64 bits, which could not be written back
// exactly. Duplicate member names: the last value wins, in the place of the first. Time grows in
// step with the text, however many members one object holds.
std::optional<Json> parse_config_text(std::string_view bytes, std::string* error = nullptr);

// The file format: two-space indent, ": " after names, [] and {} for empty containers, text
// beyond ASCII as it is, members in order, no final line break; CR LF line ends on Windows.
// Throws std::runtime_error for a document nested deeper than MAX_JSON_DEPTH and
// nlohmann::json::type_error for text that is not valid UTF-8.
std::string dump_config_text(const Json& document);

// Levels of nested arrays and objects (a scalar is 0), measured without recursion.
std::size_t nesting_depth(const Json& value);

// Equality in which the order of members within objects does not count.
bool same_ignoring_member_order(const Json& a, const Json& b);

}  // namespace varnock::config

// UTF-8 decoding and encoding. Lengths that the program measures count code points.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace varnock::util {

// Decodes UTF-8; an invalid byte sequence becomes U+FFFD (one per maximal invalid subpart).
std::u32string decode_utf8(std::string_view text);

// Decodes UTF-8, dropping every invalid byte sequence instead of replacing it.
std::string sanitize_utf8_dropping_invalid(std::string_view bytes);

std::string encode_utf8(std::u32string_view text);
void append_utf8(std::string& out, char32_t cp);

// Number of code points; each invalid byte counts as one.
std::size_t count_code_points(std::string_view text);

bool is_valid_utf8(std::string_view text);

// Reads one code point at `pos` and advances it; an invalid byte yields U+FFFD and advances by one.
char32_t next_code_point(std::string_view text, std::size_t& pos);

}  // namespace varnock::util

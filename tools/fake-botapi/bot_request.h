// The Bot API's side of one call, as far as the stand-in plays it: reading the call's parameters,
// the checks the real server makes on sendMessage, and its answer bodies.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace varnock::tools {

using Fields = std::vector<std::pair<std::string, std::string>>;

// The parameters of one call: those of the URL's query, then those of the body, which the Bot API
// accepts form-encoded or as a JSON object. A JSON value that is not text is kept as JSON text.
Fields call_fields(std::string_view content_type, std::string_view body, const Fields& query);

// The first value of `name`, or nothing.
std::optional<std::string> field(const Fields& fields, std::string_view name);

// The method that the path "/bot<token>/<method>" names, or nothing for any other path.
std::optional<std::string> bot_method(std::string_view path);

struct Refusal {
  int error_code;
  std::string description;
};

// What the real server refuses in a sendMessage call with chat_id and text only.
std::optional<Refusal> check_send_message(const Fields& fields);

// What the real server refuses in a sendDocument call: no chat_id, no file, a file over the 50 MB
// a bot may send.
std::optional<Refusal> check_send_document(const Fields& fields, bool has_file,
                                           std::size_t file_size);

// What the real server refuses in a sendPhoto call: no chat_id, no photo, a photo over 10 MB, a
// file that is no picture, and a PNG whose width and height add up to more than 10000 or whose
// sides differ by more than 20 times.
std::optional<Refusal> check_send_photo(const Fields& fields, const std::string* photo);

// {"ok":true,"result":...} and {"ok":false,"error_code":...,"description":...}.
std::string ok_body(const nlohmann::ordered_json& result);
std::string refusal_body(const Refusal& refusal);

}  // namespace varnock::tools

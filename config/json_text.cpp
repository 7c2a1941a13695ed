#include "config/json_text.h"

#include <stdexcept>
#include <utility>
#include <vector>

#include "util/utf8.h"

namespace varnock::config {

namespace {

// Builds the document like nlohmann's own DOM parser, but refuses nesting beyond the bound and
// whole numbers that do not fit 64 bits (nlohmann would silently turn them into doubles). The
// parser itself is iterative, so a hostile file cannot overflow the stack here.
class GuardedBuilder {
 public:
  explicit GuardedBuilder(Json& root) : root_(root) {}

  bool null() { return value(Json(nullptr)); }
  bool boolean(bool v) { return value(Json(v)); }
  bool number_integer(Json::number_integer_t v) { return value(Json(v)); }
  bool number_unsigned(Json::number_unsigned_t v) { return value(Json(v)); }
  bool number_float(Json::number_float_t v, const std::string& text) {
    if (text.find_first_of(".eE") == std::string::npos) {
      error_ = "whole number beyond 64 bits: " + text.substr(0, 40);
      return false;
    }
    return value(Json(v));
  }
  bool string(std::string& v) { return value(Json(std::move(v))); }
  bool binary(Json::binary_t& /*unused*/) {
    error_ = "binary value";
    return false;
  }
  bool start_object(std::size_t /*unused*/) { return open(Json::object()); }
  bool key(std::string& name) {
    member_ = &(*stack_.back())[name];
    return true;
  }
  bool end_object() {
    stack_.pop_back();
    return true;
  }
  bool start_array(std::size_t /*unused*/) { return open(Json::array()); }
  bool end_array() {
    stack_.pop_back();
    return true;
  }
  bool parse_error(std::size_t /*position*/, const std::string& /*token*/,
                   const Json::exception& ex) {
    error_ = ex.what();
    return false;
  }

  const std::string& error() const { return error_; }

 private:
  Json* place(Json&& v) {
    if (stack_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    Json& top = *stack_.back();
    if (top.is_array()) {
      top.push_back(std::move(v));
      return &top.back();
    }
    *member_ = std::move(v);
    return member_;
  }
  bool value(Json&& v) {
    place(std::move(v));
    return true;
  }
  bool open(Json&& container) {
    if (stack_.size() >= MAX_JSON_DEPTH) {
      error_ = "nested deeper than " + std::to_string(MAX_JSON_DEPTH) + " levels";
      return false;
    }
    stack_.push_back(place(std::move(container)));
    return true;
  }

  Json& root_;
  std::vector<Json*> stack_;
  Json* member_ = nullptr;
  std::string error_;
};

}  // namespace

std::optional<Json> parse_config_text(std::string_view bytes, std::string* error) {
  auto fail = [error](std::string why) -> std::optional<Json> {
    if (error != nullptr) *error = std::move(why);
    return std::nullopt;
  };
  if (bytes.empty()) return fail("empty file");
  if (bytes.starts_with("\xEF\xBB\xBF")) return fail("UTF-8 byte-order mark");
  if (!util::is_valid_utf8(bytes)) return fail("not valid UTF-8");
  Json root;
  GuardedBuilder builder(root);
  const bool ok = Json::sax_parse(bytes.begin(), bytes.end(), &builder, Json::input_format_t::json,
                                  /*strict=*/true,
                                  /*ignore_comments=*/false);
  if (!ok) return fail(builder.error().empty() ? "invalid JSON" : builder.error());
  return root;
}

std::size_t nesting_depth(const Json& value) {
  std::size_t deepest = 0;
  std::vector<std::pair<const Json*, std::size_t>> pending{{&value, 0}};
  while (!pending.empty()) {
    auto [current, depth] = pending.back();
    pending.pop_back();
    if (!current->is_structured()) continue;
    ++depth;
    if (depth > deepest) deepest = depth;
    for (const Json& child : *current) pending.emplace_back(&child, depth);
  }
  return deepest;
}

std::string dump_config_text(const Json& document) {
  if (nesting_depth(document) > MAX_JSON_DEPTH)
    throw std::runtime_error("document nested deeper than " + std::to_string(MAX_JSON_DEPTH) +
                             " levels");
  std::string text = document.dump(2, ' ', /*ensure_ascii=*/false, Json::error_handler_t::strict);
#ifdef _WIN32
  // JSON text holds no raw line break inside a string, so every LF is a line end.
  std::string crlf;
  crlf.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') crlf.push_back('\r');
    crlf.push_back(c);
  }
  text = std::move(crlf);
#endif
  return text;
}

bool same_ignoring_member_order(const Json& a, const Json& b) {
  if (a.is_object() && b.is_object()) {
    if (a.size() != b.size()) return false;
    for (auto it = a.begin(); it != a.end(); ++it) {
      auto other = b.find(it.key());
      if (other == b.end() || !same_ignoring_member_order(*it, *other)) return false;
    }
    return true;
  }
  if (a.is_array() && b.is_array()) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!same_ignoring_member_order(a[i], b[i])) return false;
    return true;
  }
  return a == b;
}

}  // namespace varnock::config

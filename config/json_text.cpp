#include "config/json_text.h"

#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "util/utf8.h"

namespace varnock::config {

namespace {

// Members of one object up to which a name is looked up by a plain search; larger objects get an
// index, so a hand-edited object of any size is read in time proportional to its members.
constexpr std::size_t MEMBERS_WITHOUT_INDEX = 16;

// Builds the document like nlohmann's own DOM parser, but refuses nesting beyond the bound and
// whole numbers that do not fit 64 bits (nlohmann would silently turn them into doubles), and
// finds duplicate names through an index instead of the ordered map's linear search. Each
// container is built apart and moved into its parent when it closes. The parser itself is
// iterative, so a hostile file cannot overflow the stack here.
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
  bool start_object(std::size_t /*unused*/) { return open(false); }
  bool key(std::string& name) {
    open_.back().name = std::move(name);
    return true;
  }
  bool end_object() { return value(close_object()); }
  bool start_array(std::size_t /*unused*/) { return open(true); }
  bool end_array() {
    Json array = std::move(open_.back().array);
    open_.pop_back();
    return value(std::move(array));
  }
  bool parse_error(std::size_t /*position*/, const std::string& /*token*/,
                   const Json::exception& ex) {
    error_ = ex.what();
    return false;
  }

  const std::string& error() const { return error_; }

 private:
  // A container whose closing bracket has not come yet.
  struct Open {
    bool is_array = false;
    Json array;                                          // arrays: the elements so far
    std::vector<std::pair<std::string, Json>> members;   // objects: in the order first named
    std::unordered_map<std::string, std::size_t> index;  // objects: name to position, when large
    std::string name;                                    // objects: the name of the next value
  };

  bool open(bool is_array) {
    if (open_.size() >= MAX_JSON_DEPTH) {
      error_ = "nested deeper than " + std::to_string(MAX_JSON_DEPTH) + " levels";
      return false;
    }
    Open& top = open_.emplace_back();
    top.is_array = is_array;
    if (is_array) top.array = Json::array();
    return true;
  }

  bool value(Json&& v) {
    if (open_.empty()) {
      root_ = std::move(v);
      return true;
    }
    Open& top = open_.back();
    if (top.is_array) {
      top.array.push_back(std::move(v));
    } else {
      add_member(top, std::move(v));
    }
    return true;
  }

  // A duplicate name keeps the place of its first appearance and takes the last value.
  static void add_member(Open& object, Json&& v) {
    auto& members = object.members;
    if (!object.index.empty()) {
      auto [it, added] = object.index.try_emplace(object.name, members.size());
      if (!added) {
        members[it->second].second = std::move(v);
        return;
      }
    } else {
      for (auto& [name, existing] : members) {
        if (name == object.name) {
          existing = std::move(v);
          return;
        }
      }
      if (members.size() + 1 > MEMBERS_WITHOUT_INDEX) {
        for (std::size_t i = 0; i < members.size(); ++i) object.index.emplace(members[i].first, i);
        object.index.emplace(object.name, members.size());
      }
    }
    members.emplace_back(std::move(object.name), std::move(v));
  }

  Json close_object() {
    Open top = std::move(open_.back());
    open_.pop_back();
    Json object = Json::object();
    auto& map = object.get_ref<Json::object_t&>();
    map.reserve(top.members.size());
    // The vector's own append: every name is known to be new, so the map's search is not needed.
    for (auto& [name, v] : top.members) map.Container::emplace_back(std::move(name), std::move(v));
    return object;
  }

  Json& root_;
  std::vector<Open> open_;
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
  // The JSON reader takes a NUL for the end of the input and would ignore what follows it; JSON
  // text never holds one.
  if (bytes.find('\0') != std::string_view::npos) return fail("NUL byte");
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
    // Mostly in the same order: a name is looked up only where the positions differ, through an
    // index made once, so a large object costs time in step with its members.
    std::unordered_map<std::string_view, const Json*> b_by_name;
    auto other = b.begin();
    for (auto it = a.begin(); it != a.end(); ++it, ++other) {
      const Json* match = &other.value();
      if (other.key() != it.key()) {
        if (b_by_name.empty())
          for (auto member = b.begin(); member != b.end(); ++member)
            b_by_name.emplace(member.key(), &member.value());
        auto found = b_by_name.find(it.key());
        if (found == b_by_name.end()) return false;
        match = found->second;
      }
      if (!same_ignoring_member_order(*it, *match)) return false;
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

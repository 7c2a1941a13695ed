#include "config/defaults.h"

#include <string>

#include "config/install_settings.h"

namespace varnock::config {

namespace {

Json user_entry(const char* name, std::string_view password) {
  Json entry = Json::object();
  entry["username"] = name;
  entry["password"] = std::string(password);
  return entry;
}

void add_if_absent(Json& object, const char* key, Json value) {
  if (!object.contains(key)) object[key] = std::move(value);
}

// Makes `object[key]` an object; a value of another type is replaced in its place.
Json& object_member(Json& root, const char* key, bool& dropped) {
  auto it = root.find(key);
  if (it == root.end()) return root[key] = Json::object();
  if (!it->is_object()) {
    dropped = true;
    *it = Json::object();
  }
  return *it;
}

void shape_db(Json& db) {
  add_if_absent(db, "host", "127.0.0.1");
  add_if_absent(db, "port", 3306);
  add_if_absent(db, "user", "root");
  add_if_absent(db, "password", "");
  add_if_absent(db, "database", "hos");
}

void shape_telegram(Json& tg) {
  auto chat_is_empty = [&tg] {
    auto it = tg.find("chat_id");
    return is_empty_value(it == tg.end() ? nullptr : &*it);
  };
  if (auto it = tg.find("default_chat_id"); it != tg.end() && chat_is_empty()) {
    Json value = *it;
    tg.erase("default_chat_id");
    tg["chat_id"] = std::move(value);
  }
  if (auto it = tg.find("chart_id"); it != tg.end() && chat_is_empty()) {
    Json value = *it;
    tg["chat_id"] = std::move(value);
  }
  add_if_absent(tg, "unit", "");
  add_if_absent(tg, "bot_token", "");
  add_if_absent(tg, "chat_id", "");
}

void shape_telegram_list(Json& list, bool& dropped) {
  if (!list.is_array()) {
    dropped = true;
    list = Json::array();
    return;
  }
  Json rebuilt = Json::array();
  for (Json& element : list) {
    if (!element.is_object()) {
      dropped = true;
      continue;
    }
    Json entry = Json::object();
    std::size_t taken = 0;
    for (const char* key : {"unit", "bot_token", "chat_id"}) {
      auto it = element.find(key);
      if (it != element.end()) ++taken;
      entry[key] = it != element.end() ? std::move(*it) : Json("");
    }
    if (element.size() != taken) dropped = true;
    rebuilt.push_back(std::move(entry));
  }
  list = std::move(rebuilt);
}

void shape_users(Json& users, bool& dropped) {
  if (users.is_array() && !users.empty()) return;
  if (!users.is_array()) dropped = true;
  users = Json::array({fallback_account()});
}

// Steps shared by both forms; `add_jobs` adds "jobs" in its turn when it is absent.
template <class AddJobs>
void shape_object(Json& root, bool& dropped, AddJobs&& add_jobs) {
  object_member(root, "db", dropped);
  object_member(root, "telegram", dropped);
  add_jobs();
  if (!root.contains("users")) root["users"] = Json::array({fallback_account()});
  add_if_absent(root, "telegram_list", Json::array());

  shape_db(root["db"]);
  shape_telegram(root["telegram"]);
  shape_telegram_list(root["telegram_list"], dropped);
  shape_users(root["users"], dropped);
}

}  // namespace

Json initial_account() {
  return user_entry("tg", initial_password());
}
Json fallback_account() {
  return user_entry("admin", fallback_password());
}

Json DEFAULT_CFG() {
  // Built at each call: the initial account's password is the site's, read at start.
  Json cfg = Json::object();
  cfg["db"] = Json::object();
  shape_db(cfg["db"]);
  cfg["telegram"] = Json::object();
  shape_telegram(cfg["telegram"]);
  cfg["telegram_list"] = Json::array();
  cfg["jobs"] = Json::array();
  cfg["users"] = Json::array({initial_account()});
  return cfg;
}

bool is_empty_value(const Json* value) {
  if (value == nullptr) return true;
  switch (value->type()) {
    case Json::value_t::null:
      return true;
    case Json::value_t::boolean:
      return !value->get<bool>();
    case Json::value_t::number_integer:
      return value->get<std::int64_t>() == 0;
    case Json::value_t::number_unsigned:
      return value->get<std::uint64_t>() == 0;
    case Json::value_t::number_float:
      return value->get<double>() == 0.0;
    case Json::value_t::string:
      return value->get_ref<const std::string&>().empty();
    case Json::value_t::array:
    case Json::value_t::object:
      return value->empty();
    case Json::value_t::binary:
      return value->get_binary().empty();
    case Json::value_t::discarded:
      return true;
  }
  return true;
}

Json& _ensure_cfg_shape(Json& cfg, bool* dropped_values) {
  bool dropped = false;
  if (!cfg.is_object()) {
    dropped = true;
    cfg = Json::object();
  }
  shape_object(cfg, dropped, [&cfg, &dropped] {
    auto it = cfg.find("jobs");
    if (it == cfg.end()) {
      cfg["jobs"] = Json::array();
    } else if (!it->is_array()) {
      dropped = true;
      *it = Json::array();
    }
  });
  if (dropped_values != nullptr) *dropped_values = dropped;
  return cfg;
}

Document& _ensure_cfg_shape(Document& cfg, bool* dropped_values) {
  bool dropped = false;
  if (!cfg.root().is_object()) {
    dropped = true;
    cfg.root() = Json::object();
    cfg.jobs().clear();
  }
  Json& root = cfg.root();
  shape_object(root, dropped, [&cfg, &root, &dropped] {
    auto it = root.find("jobs");
    if (it == root.end()) {
      cfg.set_jobs_value(Json::array());
    } else if (!it->is_array()) {
      // In its place; records added to the document meanwhile are kept and saved with it.
      dropped = true;
      *it = Json::array();
    }
  });
  if (dropped_values != nullptr) *dropped_values = dropped;
  return cfg;
}

}  // namespace varnock::config

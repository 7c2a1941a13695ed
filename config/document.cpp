#include "config/document.h"

#include <utility>

namespace varnock::config {

Document::Document() : root_(Json::object()) {}

Document::Document(Json whole) : root_(std::move(whole)) {
  if (!root_.is_object()) return;
  auto it = root_.find("jobs");
  if (it == root_.end() || !it->is_array()) return;
  jobs_.reserve(it->size());
  for (auto& element : *it) jobs_.push_back(std::make_shared<Json>(std::move(element)));
  *it = Json::array();
}

bool Document::has_jobs_array() const {
  if (!root_.is_object()) return false;
  auto it = root_.find("jobs");
  return it != root_.end() && it->is_array();
}

Json Document::to_json() const {
  Json whole = root_;
  if (has_jobs_array()) {
    Json& jobs = whole["jobs"];
    for (const auto& record : jobs_) jobs.push_back(record ? *record : Json());
  }
  return whole;
}

void Document::set_jobs_value(Json value) {
  if (!root_.is_object()) root_ = Json::object();
  jobs_.clear();
  if (value.is_array()) {
    for (auto& element : value) jobs_.push_back(std::make_shared<Json>(std::move(element)));
    value = Json::array();
  }
  root_["jobs"] = std::move(value);
}

Document Document::deep_copy() const {
  Document copy(to_json());
  copy.notes_ = notes_;
  return copy;
}

JobRecord make_record(Json value) {
  return std::make_shared<Json>(std::move(value));
}

}  // namespace varnock::config

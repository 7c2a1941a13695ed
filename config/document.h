// The configuration document: one ordered JSON object whose job records have identity and a
// shared lifetime. A schedule entry and a job run hold the record itself, so a record stays valid
// for them after it is deleted or replaced, and it never moves while it stays in "jobs".
#pragma once

#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

namespace varnock::config {

using Json = nlohmann::ordered_json;

// One element of "jobs": its own ordered JSON value (normally an object).
using JobRecord = std::shared_ptr<Json>;

class Document {
 public:
  // An empty object.
  Document();
  // Takes a whole document as one JSON value. When its "jobs" member is an array, each element
  // becomes a record of its own.
  explicit Document(Json whole);

  // The whole document as one JSON value, records inline, every member in its place.
  Json to_json() const;

  // Every member but the job records. While "jobs" is an array, that member stays here in its
  // place as an empty array and its elements live in jobs(); replace "jobs" only through
  // set_jobs_value().
  Json& root() { return root_; }
  const Json& root() const { return root_; }

  // True when the document is an object whose "jobs" member is an array.
  bool has_jobs_array() const;
  std::vector<JobRecord>& jobs() { return jobs_; }
  const std::vector<JobRecord>& jobs() const { return jobs_; }

  // Replaces the "jobs" member (kept in its place when present, appended otherwise).
  void set_jobs_value(Json value);

  Document deep_copy() const;  // records copied too, so the copy shares nothing

 private:
  Json root_;
  std::vector<JobRecord> jobs_;
};

JobRecord make_record(Json value);

}  // namespace varnock::config

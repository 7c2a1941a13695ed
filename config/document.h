// The configuration document: one ordered JSON object whose job records have identity and a
// shared lifetime. A schedule entry and a job run hold the record itself, so a record stays valid
// for them after it is deleted or replaced, and it never moves while it stays in "jobs".
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace varnock::config {

using Json = nlohmann::ordered_json;

// One element of "jobs": its own ordered JSON value (normally an object).
using JobRecord = std::shared_ptr<Json>;

// A config.json that could not be read and could not be set aside as config.bak. The loader hands
// out the default document in its place, marked with this, and saves of that document must not
// replace the file: it may hold the only copy of the user's data.
struct HeldFile {
  std::filesystem::path path;
  std::string problem;  // why it could not be read, and why it could not be set aside
  // Size and hash of the bytes read, when they could be read: a later save sets the file aside
  // and goes on only while the file still holds exactly these bytes.
  struct Content {
    std::size_t size = 0;
    std::size_t hash = 0;
    bool operator==(const Content&) const = default;
  };
  std::optional<Content> content;
};

// What loading learned about the file, for the saves of the same document.
struct FileNotes {
  // Sealed texts that could not be unsealed: they stay in memory as read, and a save writes them
  // back exactly as they are instead of sealing them a second time.
  std::set<std::string, std::less<>> kept_sealed;
  std::optional<HeldFile> held_file;
  // The file that the last save of this document could not write because another program held it
  // or access was refused: what it holds is older than the document, until a later save of the
  // document to it succeeds.
  std::optional<std::filesystem::path> behind_file;
};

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

  FileNotes& file_notes() { return notes_; }
  const FileNotes& file_notes() const { return notes_; }

 private:
  Json root_;
  std::vector<JobRecord> jobs_;
  FileNotes notes_;
};

JobRecord make_record(Json value);

}  // namespace varnock::config

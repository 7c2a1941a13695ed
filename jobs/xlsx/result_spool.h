// A query's whole result kept as the server sent it, in a scratch file of the application folder,
// so the connection is released as soon as the last row is read (as quickly as the mariadb client
// reads it) and the workbook is written afterwards. Memory holds one buffer, whatever the rows.
//
// Each field is one varint, 0 for NULL or the length plus one, and then its bytes: about the size
// of the client's own output of the rows.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "connectors/query_runner.h"
#include "jobs/xlsx/workbook_file.h"

namespace varnock::jobs {

// Where the spool's rows go once the connection is closed.
class RowSink {
 public:
  virtual ~RowSink() = default;
  // Once, before the first row: the column names, made unique.
  virtual void begin(const std::vector<std::string>& column_names) = 0;
  // Every row in server order, `values` in column order, valid only during the call. False stops
  // the replay (the sink has what it can use).
  virtual bool row(const std::vector<Value>& values) = 0;
};

// The free bytes of the disk that holds a folder; nothing when it cannot be told.
using FreeSpaceProbe = std::function<std::optional<std::uint64_t>(const std::filesystem::path&)>;
std::optional<std::uint64_t> system_free_space(const std::filesystem::path& folder);

// The room a workbook made from a spool of `spool_bytes` may take on disk meanwhile, beyond the
// spool itself, for a file of at most `max_file_bytes`.
std::uint64_t workbook_room_needed(std::uint64_t spool_bytes, std::uint64_t max_file_bytes);

class ResultSpool final : public connectors::RawRowSink {
 public:
  // The spool checks the free space of `folder` before it starts and each time it has grown by
  // another ROOM_CHECK_STEP, and stops (keeping a failure) when the workbook to come would not fit.
  // Throws std::runtime_error when its file cannot be made.
  ResultSpool(const std::filesystem::path& folder, std::uint64_t max_file_bytes,
              FreeSpaceProbe free_space);

  static constexpr std::uint64_t ROOM_CHECK_STEP = 64ull << 20;

  // Neither throws: the first failure is kept, later rows are only counted.
  void begin(const std::vector<connectors::ResultColumn>& columns) override;
  void row(const char* const* fields, const unsigned long* lengths) noexcept override;

  // Why the rows are not all here (empty when they are). In Thai when it is the disk's room.
  const std::string& failure() const { return failure_; }
  std::uint64_t rows() const { return rows_; }
  // The bytes kept, the buffer included.
  std::uint64_t bytes() const { return file_.size() + buffer_.size(); }

  // Hands every row kept, converted, to `sink` (nothing when begin() never came). Throws
  // std::runtime_error with failure() when rows are missing, or when the spool cannot be read.
  void replay(RowSink& sink);

 private:
  // Writes the buffer out, first checking the room for it and `adding` bytes more.
  void flush(std::uint64_t adding = 0);
  void check_room(std::uint64_t adding);
  void fail(std::string reason);

  std::filesystem::path folder_;
  std::uint64_t max_file_bytes_;
  FreeSpaceProbe free_space_;
  ScratchFile file_;
  std::vector<connectors::ResultColumn> columns_;
  bool begun_ = false;
  std::string buffer_;
  std::uint64_t next_room_check_ = 0;
  std::uint64_t rows_ = 0;  // kept, not counted
  std::string failure_;
};

}  // namespace varnock::jobs

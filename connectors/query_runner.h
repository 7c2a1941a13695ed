// The only road to the MySQL database: one fresh connection per call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "connectors/field_value.h"
#include "connectors/mysql_handles.h"
#include "connectors/value.h"

namespace varnock::connectors {

struct FetchResult {
  Rows rows;                // the first limit_preview rows, in server order
  std::uint64_t total = 0;  // every row the statement returned
};

// One column of a result: its name (made unique) and how its text becomes a value.
struct ResultColumn {
  std::string name;
  FieldConverter convert = nullptr;
};

// Receives every row of the result that the rows come from, as the server sent it, while the
// connection is held: it must keep pace with the server (store the bytes, convert later), since
// the server's reading transaction and locks last until the last row is read. Its failures are
// its own to keep; fetch_rows goes on reading.
class RawRowSink {
 public:
  virtual ~RawRowSink() = default;
  // Once, before the first row.
  virtual void begin(const std::vector<ResultColumn>& columns) = 0;
  // Every row in server order: `fields[i]` is null for NULL, else `lengths[i]` bytes (not
  // terminated: a text may hold NUL). Valid only during the call.
  virtual void row(const char* const* fields, const unsigned long* lengths) noexcept = 0;
};

class Connection;  // RAII owner of one open MySQL connection (connectors/mysql_handles.h)

// Opens a connection from the database settings ("host", "port", "user", "password",
// "database"), character set utf8mb4. Throws DbError (connectors/errors.h).
Connection test_db_conn(const nlohmann::ordered_json& db_cfg);

// Runs one SQL text unchanged over a connection of its own and returns the first rows and the
// total count. Rows stream from the server: only the first limit_preview are kept, so memory does
// not grow with the result. A text of several statements is accepted; the rows come from the
// first statement that returns a result set, every later result is read and a failure of any
// statement fails the call. Column names made unique (connectors/column_names.h). With a sink,
// every row of that result also goes to it as the server's bytes. Throws DbError.
FetchResult fetch_rows(const nlohmann::ordered_json& db_cfg, const std::string& sql,
                       std::size_t limit_preview = 200, RawRowSink* every_row = nullptr);

}  // namespace varnock::connectors

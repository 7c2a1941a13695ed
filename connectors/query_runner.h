// The only road to the MySQL database: one fresh connection per call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "connectors/mysql_handles.h"
#include "connectors/value.h"

namespace varnock::connectors {

struct FetchResult {
  Rows rows;                // the first limit_preview rows, in server order
  std::uint64_t total = 0;  // every row the statement returned
};

// Receives every row of the result that the rows come from, as the rows stream in, so a caller can
// keep the whole result elsewhere (a file) while memory stays flat. Its failures reach the caller
// of fetch_rows.
class RowSink {
 public:
  virtual ~RowSink() = default;
  // Once, before the first row: the column names, made unique.
  virtual void begin(const std::vector<std::string>& column_names) = 0;
  // Every row in server order; `values` in column order, valid only during the call.
  virtual void row(const std::vector<Value>& values) = 0;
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
// every row of that result also goes to it. Throws DbError.
FetchResult fetch_rows(const nlohmann::ordered_json& db_cfg, const std::string& sql,
                       std::size_t limit_preview = 200, RowSink* every_row = nullptr);

}  // namespace varnock::connectors

#include "connectors/query_runner.h"

#include <mysql.h>

#include "connectors/column_names.h"
#include "connectors/db_settings.h"
#include "connectors/field_value.h"

namespace varnock::connectors {
namespace {

std::vector<ResultColumn> columns_of(MYSQL_RES* result) {
  const unsigned count = mysql_num_fields(result);
  const MYSQL_FIELD* fields = mysql_fetch_fields(result);
  std::vector<std::string> names;
  for (unsigned i = 0; i < count; ++i) names.emplace_back(fields[i].name, fields[i].name_length);
  names = unique_column_names(std::move(names));

  std::vector<ResultColumn> columns;
  for (unsigned i = 0; i < count; ++i) {
    columns.push_back(
        {std::move(names[i]), converter_for(fields[i].type, fields[i].flags, fields[i].charsetnr)});
  }
  return columns;
}

Row convert_row(const std::vector<ResultColumn>& columns, MYSQL_ROW fields,
                const unsigned long* lengths) {
  Row row;
  row.reserve(columns.size());
  for (std::size_t i = 0; i < columns.size(); ++i) {
    row.emplace_back(columns[i].name,
                     fields[i] ? columns[i].convert({fields[i], lengths[i]}) : Value(Null{}));
  }
  return row;
}

// Reads every row; converts only the first `limit`, counts the rest. With a sink, every row also
// goes to it unconverted, so the loop stays as quick as the server sends.
void read_rows(const Connection& connection, const ResultSet& result, std::size_t limit,
               RawRowSink* sink, FetchResult& out) {
  const auto columns = columns_of(result.native());
  if (sink) sink->begin(columns);
  while (MYSQL_ROW fields = mysql_fetch_row(result.native())) {
    const unsigned long* lengths = mysql_fetch_lengths(result.native());
    if (sink) sink->row(fields, lengths);
    if (out.rows.size() < limit) out.rows.push_back(convert_row(columns, fields, lengths));
    ++out.total;
  }
  // An unbuffered read ends with no row both at the end and on a failure.
  if (mysql_errno(connection.native()) != 0) connection.throw_error();
}

// Reads and drops the rows of a later result set, so that its failure is not missed.
void skip_rows(const Connection& connection, const ResultSet& result) {
  while (mysql_fetch_row(result.native())) {
  }
  if (mysql_errno(connection.native()) != 0) connection.throw_error();
}

}  // namespace

Connection test_db_conn(const nlohmann::ordered_json& db_cfg) {
  return Connection::open(read_db_settings(db_cfg));
}

FetchResult fetch_rows(const nlohmann::ordered_json& db_cfg, const std::string& sql,
                       std::size_t limit_preview, RawRowSink* every_row) {
  Connection connection = test_db_conn(db_cfg);
  connection.execute("SET SESSION group_concat_max_len = 150000");
  connection.query(sql);

  FetchResult out;
  bool have_rows = false;
  do {
    // Declared after the connection, so freed before it on every path.
    ResultSet result = connection.use_result();
    if (!result) continue;
    if (have_rows) {
      skip_rows(connection, result);
    } else {
      read_rows(connection, result, limit_preview, every_row, out);
      have_rows = true;
    }
  } while (connection.next_result());
  return out;
}

}  // namespace varnock::connectors

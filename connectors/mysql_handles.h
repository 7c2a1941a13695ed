// Move-only owners of MariaDB Connector/C handles. The C types stay out of this header.
#pragma once

#include <string_view>
#include <utility>

struct st_mysql;
struct st_mysql_res;

namespace varnock::connectors {

struct DbSettings;

// One result set of the current statement, read row by row from the server (unbuffered).
// Freeing it reads and drops any rows left, so it must go before its connection.
class ResultSet {
 public:
  ResultSet() noexcept = default;
  explicit ResultSet(st_mysql_res* result) noexcept : result_(result) {}
  ResultSet(ResultSet&& other) noexcept : result_(std::exchange(other.result_, nullptr)) {}
  ResultSet& operator=(ResultSet&& other) noexcept {
    if (this != &other) reset(std::exchange(other.result_, nullptr));
    return *this;
  }
  ResultSet(const ResultSet&) = delete;
  ResultSet& operator=(const ResultSet&) = delete;
  ~ResultSet() { reset(nullptr); }

  explicit operator bool() const noexcept { return result_ != nullptr; }
  st_mysql_res* native() const noexcept { return result_; }

 private:
  void reset(st_mysql_res* result) noexcept;
  st_mysql_res* result_ = nullptr;
};

// One open client connection; closed when the owner goes.
class Connection {
 public:
  Connection() noexcept = default;
  // Connects with the settings, character set utf8mb4, over TCP, in autocommit mode, with
  // multi-statement texts allowed. Throws DbError.
  static Connection open(const DbSettings& settings);

  Connection(Connection&& other) noexcept : mysql_(std::exchange(other.mysql_, nullptr)) {}
  Connection& operator=(Connection&& other) noexcept {
    if (this != &other) reset(std::exchange(other.mysql_, nullptr));
    return *this;
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() { reset(nullptr); }

  bool is_open() const noexcept { return mysql_ != nullptr; }
  st_mysql* native() const noexcept { return mysql_; }
  void close() noexcept { reset(nullptr); }

  // Sends an SQL text unchanged. Throws DbError.
  void query(std::string_view sql);
  // The result set of the current statement, read unbuffered; empty when the statement returns
  // none. Throws DbError.
  ResultSet use_result();
  // Moves to the next statement of a multi-statement text; false when none is left. Throws
  // DbError when that statement failed.
  bool next_result();
  // Runs a statement that returns no rows, reading every result it produces. Throws DbError.
  void execute(std::string_view sql);

  // The client's current error as DbError.
  [[noreturn]] void throw_error() const;

 private:
  explicit Connection(st_mysql* mysql) noexcept : mysql_(mysql) {}
  void reset(st_mysql* mysql) noexcept;
  st_mysql* mysql_ = nullptr;
};

}  // namespace varnock::connectors

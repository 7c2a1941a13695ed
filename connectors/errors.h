// Failures of the connectors. what() is the text shown to the operator unchanged.
#pragma once

#include <stdexcept>
#include <string>

namespace varnock::connectors {

// A failure of the MySQL client or server, with the client's error number and SQL state. Code 0
// (SQL state empty) means the database settings were unusable and no connection was attempted.
class DbError : public std::runtime_error {
 public:
  DbError(unsigned code, std::string sqlstate, const std::string& message)
      : std::runtime_error(message), code_(code), sqlstate_(std::move(sqlstate)) {}
  unsigned code() const { return code_; }
  const std::string& sqlstate() const { return sqlstate_; }

 private:
  unsigned code_;
  std::string sqlstate_;
};

// A failed delivery: the Bot API's own "description", or the transport's error text. Never holds
// the bot token.
class TelegramError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A document that failed after every chunk of its text had arrived.
class DocumentError : public TelegramError {
 public:
  using TelegramError::TelegramError;
};

}  // namespace varnock::connectors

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

// Why a delivery failed, as far as a second try is concerned.
enum class DeliveryFailure {
  other,        // refused by the Bot API, or a request that may have arrived: not tried again
  unreachable,  // no request went out: no connection, no proxy, no TLS handshake
  server,       // the Bot API answered 5xx: it took nothing
};

// A failed delivery: the Bot API's own "description", or the transport's error text. Never holds
// the bot token.
class TelegramError : public std::runtime_error {
 public:
  explicit TelegramError(const std::string& message,
                         DeliveryFailure failure = DeliveryFailure::other)
      : std::runtime_error(message), failure_(failure) {}
  DeliveryFailure failure() const { return failure_; }

 private:
  DeliveryFailure failure_;
};

// A document that failed after every chunk of its text had arrived.
class DocumentError : public TelegramError {
 public:
  using TelegramError::TelegramError;
};

// A photo (the chart) that failed after every chunk of its text had arrived; a document meant to
// follow it was not sent.
class PhotoError : public DocumentError {
 public:
  using DocumentError::DocumentError;
};

// Whether a database failure can clear by itself: the server unreachable, refusing connections,
// restarting or timing out, not an SQL error or a refused sign-in.
bool db_failure_can_clear(const DbError& failure);

}  // namespace varnock::connectors

// Result values and rows as the query runner delivers them.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace varnock {

struct Null {
  bool operator==(const Null&) const = default;
};

// An exact decimal kept as the server's digits ("-12.340"), never through double.
struct Decimal {
  std::string text;
  bool operator==(const Decimal&) const = default;
};

struct Date {
  int year = 0;
  unsigned month = 0;
  unsigned day = 0;
  bool operator==(const Date&) const = default;
};

struct DateTime {
  Date date;
  unsigned hour = 0;
  unsigned minute = 0;
  unsigned second = 0;
  unsigned microsecond = 0;
  bool operator==(const DateTime&) const = default;
};

// A signed duration; MySQL allows -838:59:59.000000 to 838:59:59.000000.
struct Time {
  bool negative = false;
  unsigned hours = 0;
  unsigned minute = 0;
  unsigned second = 0;
  unsigned microsecond = 0;
  bool operator==(const Time&) const = default;
};

// Raw bytes of a binary string, blob or BIT column (charset 63).
struct Bytes {
  std::string data;
  bool operator==(const Bytes&) const = default;
};

// Text is UTF-8.
using Value = std::variant<Null, std::string, std::int64_t, std::uint64_t, Decimal, double, Date,
                           DateTime, Time, Bytes>;

// One result row: (column name, value) in the column order of the result.
using Row = std::vector<std::pair<std::string, Value>>;
using Rows = std::vector<Row>;

}  // namespace varnock

#include <algorithm>
#include <array>

#include "connectors/errors.h"

namespace varnock::connectors {
namespace {

// MariaDB/MySQL error numbers of a server that is away, busy or restarting, or of a connection
// or statement that ran out of time. An SQL error, a refused sign-in or a setting that cannot
// work stays as it is however often it is tried.
constexpr std::array<unsigned, 17> CLEARABLE_CODES = {
    1040,                    // too many connections
    1053,                    // server shutdown in progress
    1158, 1159, 1160, 1161,  // network read or write failed or interrupted
    1203,                    // the user has too many connections
    1205,                    // lock wait timeout
    1213,                    // deadlock
    1927,                    // connection killed (MariaDB)
    1969,                    // statement timeout (MariaDB)
    2002,                    // cannot connect through the socket
    2003,                    // cannot connect to the host
    2005,                    // unknown host: the name server may be away as well
    2006,                    // server has gone away
    2013,                    // lost connection during the query
    2055,                    // lost connection, with the system's error
};

}  // namespace

bool db_failure_can_clear(const DbError& failure) {
  return std::find(CLEARABLE_CODES.begin(), CLEARABLE_CODES.end(), failure.code()) !=
         CLEARABLE_CODES.end();
}

}  // namespace varnock::connectors

// The computer's own zone: calendar fields of a moment and back. On Windows the zone comes from the
// system settings through the Windows API, never from the C runtime's reading of a TZ variable.
#pragma once

#include <ctime>
#include <optional>

namespace varnock::util {

// The local calendar fields of `moment` (tm_year, tm_mon, tm_mday, tm_hour, tm_min, tm_sec and
// tm_wday filled); nothing when the moment cannot be represented.
std::optional<std::tm> local_fields(std::time_t moment);

// The moment whose local calendar fields are `fields`; fields outside their range carry over as
// mktime does (a tm_mday of 32 is the next month). Where a zone skips that time, the first moment
// after it; nothing when the moment cannot be represented.
std::optional<std::time_t> moment_of_local(std::tm fields);

}  // namespace varnock::util

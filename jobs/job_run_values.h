// Reading a record's (or a delivery target's) members for the job run and the schedule line.
// Hand-edited documents may hold any JSON value where text is expected; none of these throws.
#pragma once

#include <string>
#include <string_view>

#include "config/document.h"

namespace varnock::jobs {

// The member as text: a text as itself, absent or null as the empty text, any other value as its
// compact JSON text (a chat id written as the number -1001 reads "-1001").
std::string member_text(const config::Json& object, std::string_view key);

// True when the member is present and on by the flag rule (absent, null and "" are not set).
bool member_is_set(const config::Json& object, std::string_view key);

}  // namespace varnock::jobs

#pragma once
// Focus-session records shared by the focus routes and the day view.
#include "db.h"
#include "json_util.h"

namespace standin {

extern const char* const kFocusColumns;
json focus_row_json(const Query& q);  // a row of kFocusColumns

// Rounded minutes of a number of seconds.
inline int64_t whole_minutes(int64_t seconds) { return (seconds + 30) / 60; }

}  // namespace standin

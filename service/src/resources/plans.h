#pragma once
// Plan records shared by the plan routes and the day view. Plan lists can be
// long (every overdue plan), so they are written as JSON text directly.
#include <string>

#include "dates.h"
#include "db.h"
#include "json_util.h"

namespace standin {

extern const char* const kPlanColumns;
void append_plan_row(std::string& out, const Query& q);  // a row of kPlanColumns as a JSON object

// The JSON array text of the user's plans matching `where` (an SQL condition
// with `?` parameters after the user id), ordered by day, then sort_order.
template <class... A>
std::string plans_where(Connection& db, int64_t user_id, const std::string& where, const A&... args) {
  std::string out = "[";
  Query q = db.query(std::string("SELECT ") + kPlanColumns + " FROM plans WHERE user_id = ? AND (" + where +
                         ") ORDER BY plan_date, sort_order, id",
                     user_id, args...);
  while (q.next()) {
    if (out.size() > 1) out += ',';
    append_plan_row(out, q);
  }
  out += ']';
  return out;
}

}  // namespace standin

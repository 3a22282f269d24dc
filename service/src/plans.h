#pragma once
// Plan records shared by the plan routes and the day view.
#include <string>

#include "dates.h"
#include "db.h"
#include "json_util.h"

namespace standin {

// Plans of the user matching `where` (an SQL condition over the plans table
// with `?` parameters after the user id), ordered by day, then sort_order.
template <class... A>
json plans_where(Connection& db, int64_t user_id, const std::string& where, const A&... args);

json plan_row_json(const Query& q);  // a row of kPlanColumns
extern const char* const kPlanColumns;

template <class... A>
json plans_where(Connection& db, int64_t user_id, const std::string& where, const A&... args) {
  json items = json::array();
  Query q = db.query(std::string("SELECT ") + kPlanColumns + " FROM plans WHERE user_id = ? AND (" + where +
                         ") ORDER BY plan_date, sort_order, id",
                     user_id, args...);
  while (q.next()) items.push_back(plan_row_json(q));
  return items;
}

}  // namespace standin

/*
 * Registers the routes of every resource on one router. Each register function is called once, in
 * the order listed.
 */
#include "resources.h"

#include "router.h"

namespace standin {

void register_all_routes(Router& router) {
  register_auth_routes(router);
  register_today_routes(router);
  register_habits_routes(router);
  register_plans_routes(router);
  register_notes_routes(router);
  register_focus_routes(router);
  register_stats_routes(router);
  register_updates_routes(router);
  register_goals_routes(router);
  register_goal_links_routes(router);
  register_wishes_routes(router);
  register_countdowns_routes(router);
  register_categories_routes(router);
  register_templates_routes(router);
  register_admin_sounds_routes(router);
  register_admin_updates_routes(router);
  register_travel_routes_routes(router);
}

}  // namespace standin

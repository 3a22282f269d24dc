#pragma once
// Every REST resource registers its routes here (resources.cpp calls them in
// order). A new resource: add its register function below and one line in
// register_all_routes.
namespace standin {

class Router;

void register_auth_routes(Router& router);
void register_today_routes(Router& router);
void register_habits_routes(Router& router);
void register_plans_routes(Router& router);
void register_notes_routes(Router& router);
void register_focus_routes(Router& router);
void register_stats_routes(Router& router);
void register_updates_routes(Router& router);
void register_goals_routes(Router& router);
void register_goal_links_routes(Router& router);
void register_wishes_routes(Router& router);
void register_countdowns_routes(Router& router);
void register_categories_routes(Router& router);
void register_templates_routes(Router& router);     // also /admin/templates
void register_admin_sounds_routes(Router& router);  // also serves /media/sounds/
void register_admin_updates_routes(Router& router);
void register_travel_routes_routes(Router& router);  // also /mountains

void register_all_routes(Router& router);

}  // namespace standin

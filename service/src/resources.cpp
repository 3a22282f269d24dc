/*
 * Registers the auth and app-update route groups on the router.
 */
#include "resources.h"

#include "router.h"

namespace standin {

void register_all_routes(Router& router) {
  register_auth_routes(router);
  register_updates_routes(router);
}

}  // namespace standin

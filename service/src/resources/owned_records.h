#pragma once
// Shared handler steps for the signed-in user's own records.
#include <string>

#include "router.h"

namespace standin {

// DELETE of the record named by the path's {id} in `table` (a fixed table with
// id and user_id columns): 204, or 404 "<what>不存在" when the user has none.
Reply delete_owned_record(Ctx& ctx, const char* table, const std::string& what);

}  // namespace standin

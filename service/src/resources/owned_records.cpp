/*
 * Deletes the record named by the path id from the given table, only when the current user owns
 * it; otherwise 404.
 */
#include "owned_records.h"

namespace standin {

Reply delete_owned_record(Ctx& ctx, const char* table, const std::string& what) {
  const int64_t id = ctx.id_param("id", what);
  ctx.db.run("DELETE FROM " + std::string(table) + " WHERE id = ? AND user_id = ?", id, ctx.uid());
  if (ctx.db.changes() == 0) not_found(what);
  return no_content();
}

}  // namespace standin

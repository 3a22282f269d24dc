#pragma once
// Accounts: argon2id password hashes, random bearer tokens stored only as
// hashes, and the /auth routes.
#include <optional>
#include <string>

#include "dates.h"
#include "db.h"

namespace standin {

struct User;
class Router;

std::string hash_password(const std::string& password);
bool verify_password(const std::string& hash, const std::string& password);

// A new token for the user, valid for ttl_days; only its hash is stored.
std::string issue_token(Connection& db, int64_t user_id, Millis now, int ttl_days);
// The token's user while it is known and not expired.
std::optional<User> user_for_token(Connection& db, const std::string& token, Millis now);

void register_auth_routes(Router& router);

}  // namespace standin

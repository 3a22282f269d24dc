#include "auth.h"

#include <sodium.h>

#include <algorithm>
#include <semaphore>
#include <thread>
#include <utility>

#include "router.h"

namespace standin {
namespace {

std::string to_hex(const unsigned char* bytes, size_t n) {
  std::string hex(n * 2, '\0');
  sodium_bin2hex(hex.data(), hex.size() + 1, bytes, n);
  return hex;
}

std::string token_hash(const std::string& token) {
  unsigned char digest[crypto_generichash_BYTES];
  crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(token.data()), token.size(), nullptr,
                     0);
  return to_hex(digest, sizeof digest);
}

const char* const kUserColumns = "id, nickname, user_code, created_at, is_admin";

User read_user(const Query& q) { return User{q.i64(0), q.text(1), q.text(2), q.text(3), q.flag(4)}; }

// The account signing in with this user code or nickname, with its password hash.
std::optional<std::pair<User, std::string>> find_account(Connection& db, const std::string& login) {
  Query q = db.query(std::string("SELECT ") + kUserColumns +
                         ", password_hash FROM users WHERE user_code = ? OR nickname = ? "
                         "ORDER BY user_code = ? DESC LIMIT 1",
                     login, login, login);
  if (!q.next()) return std::nullopt;
  return std::pair{read_user(q), q.text(5)};
}

// Each check holds a core for a while and maps a 64 MB block of its own (given
// back to the system as soon as the check ends, not kept by the allocator):
// at most half the cores and at most 256 MB check at once, so a storm of
// sign-ins leaves room for every other request and the service's memory does
// not grow with the machine's cores.
constexpr std::ptrdiff_t kMaxPasswordChecks = (256 << 20) / crypto_pwhash_MEMLIMIT_INTERACTIVE;
std::counting_semaphore<> password_checks(std::clamp<std::ptrdiff_t>(std::thread::hardware_concurrency() / 2, 2,
                                                                     kMaxPasswordChecks));

}  // namespace

std::string hash_password(const std::string& password) {
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str_alg(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                            crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
    throw std::runtime_error("password hashing ran out of memory");
  return out;
}

bool verify_password(const std::string& hash, const std::string& password) {
  password_checks.acquire();
  const bool matches = crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
  password_checks.release();
  return matches;
}

std::string issue_token(Connection& db, int64_t user_id, Millis now, int ttl_days) {
  unsigned char raw[32];
  randombytes_buf(raw, sizeof raw);
  std::string token = to_hex(raw, sizeof raw);
  const Millis expires = now + static_cast<Millis>(ttl_days) * 86400000;
  db.run("DELETE FROM tokens WHERE expires_at <= ?", timestamp_text(now));
  db.run("INSERT INTO tokens (token_hash, user_id, created_at, expires_at) VALUES (?, ?, ?, ?)", token_hash(token),
         user_id, timestamp_text(now), timestamp_text(expires));
  return token;
}

std::optional<User> user_for_token(Connection& db, const std::string& token, Millis now) {
  Query q = db.query(
      "SELECT u.id, u.nickname, u.user_code, u.created_at, u.is_admin FROM tokens t JOIN users u ON u.id = t.user_id "
      "WHERE t.token_hash = ? AND t.expires_at > ?",
      token_hash(token), timestamp_text(now));
  if (!q.next()) return std::nullopt;
  return read_user(q);
}

void register_auth_routes(Router& router) {
  // The password check is slow on purpose, so it runs outside any transaction;
  // only the new token is written, in a short transaction of its own.
  router.post(
      "/auth/login",
      [](Ctx& ctx) {
        BodyReader in(ctx.body());
        const std::string login = in.text("login", 100);
        std::string password;
        if (!in.has_value("password") || !in.raw("password").is_string() ||
            in.raw("password").get<std::string>().empty())
          in.error("password", "「password」不能为空");
        else password = in.raw("password").get<std::string>();
        in.finish();
        const auto account = find_account(ctx.db, login);
        // The hash is verified even for an unknown login, so both take as long.
        static const std::string unknown_user_hash = hash_password("unknown-user");
        if (!verify_password(account ? account->second : unknown_user_hash, password) || !account)
          throw ApiError(401, "账号或密码错误");
        const User& user = account->first;
        Transaction tx(ctx.db, true);
        const std::string token = issue_token(ctx.db, user.id, ctx.now(), ctx.app.settings.token_ttl_days);
        tx.commit();
        return ok({{"access_token", token}, {"token_type", "bearer"}, {"user", user.to_json()}});
      },
      Access::Public, Locking::InHandler);

  router.get("/auth/me", [](Ctx& ctx) { return ok(ctx.me().to_json()); });
}

}  // namespace standin

/*
 * Memoises seed password hashes under one mutex, so each distinct password is hashed once per App.
 */
#include "app.h"

#include "auth.h"

namespace standin {

std::string App::seed_password_hash(const std::string& password) {
  std::lock_guard lock(hash_mutex_);
  auto it = hash_cache_.find(password);
  if (it == hash_cache_.end()) it = hash_cache_.emplace(password, hash_password(password)).first;
  return it->second;
}

}  // namespace standin

/*
 * Loads libcurl at run time with dlopen, fills a CurlLibrary table by looking up each function by
 * name, and runs libcurl's global initialisation once. curl_library hands the one table to every
 * caller, so the rest of the program calls libcurl only through these pointers.
 */
#include "http/curl_library.h"

#include <dlfcn.h>

#include <stdexcept>
#include <string>

namespace orvane::http {
namespace {

template <typename Function>
void resolve(void* library, const char* name, Function& function) {
  // Casts the dlsym result to the member's own pointer type. A missing symbol throws and names it,
  // so no half-filled table is ever returned.
  function = reinterpret_cast<Function>(dlsym(library, name));
  if (!function) throw std::runtime_error(std::string("libcurl has no ") + name);
}

CurlLibrary load() {
  // RTLD_NOW resolves libcurl's own dependencies at load time, so a broken install fails here
  // rather than in the middle of a request. RTLD_LOCAL keeps its symbols out of the global
  // namespace.
  void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
  if (!library) throw std::runtime_error(std::string("cannot load libcurl: ") + dlerror());
  CurlLibrary curl{};
  resolve(library, "curl_easy_init", curl.easy_init);
  resolve(library, "curl_easy_cleanup", curl.easy_cleanup);
  resolve(library, "curl_easy_reset", curl.easy_reset);
  resolve(library, "curl_easy_setopt", curl.easy_setopt);
  resolve(library, "curl_easy_getinfo", curl.easy_getinfo);
  resolve(library, "curl_easy_perform", curl.easy_perform);
  resolve(library, "curl_easy_strerror", curl.easy_strerror);
  resolve(library, "curl_easy_pause", curl.easy_pause);
  resolve(library, "curl_multi_init", curl.multi_init);
  resolve(library, "curl_multi_cleanup", curl.multi_cleanup);
  resolve(library, "curl_multi_setopt", curl.multi_setopt);
  resolve(library, "curl_multi_add_handle", curl.multi_add_handle);
  resolve(library, "curl_multi_remove_handle", curl.multi_remove_handle);
  resolve(library, "curl_multi_socket_action", curl.multi_socket_action);
  resolve(library, "curl_multi_assign", curl.multi_assign);
  resolve(library, "curl_multi_info_read", curl.multi_info_read);
  resolve(library, "curl_share_init", curl.share_init);
  resolve(library, "curl_share_setopt", curl.share_setopt);
  resolve(library, "curl_share_cleanup", curl.share_cleanup);
  resolve(library, "curl_slist_append", curl.slist_append);
  resolve(library, "curl_slist_free_all", curl.slist_free_all);
  resolve(library, "curl_url", curl.url);
  resolve(library, "curl_url_set", curl.url_set);
  resolve(library, "curl_url_get", curl.url_get);
  resolve(library, "curl_url_cleanup", curl.url_cleanup);
  resolve(library, "curl_free", curl.free);
  // Looked up only for this one call; it is not kept in the table.
  decltype(&::curl_global_init) global_init = nullptr;
  resolve(library, "curl_global_init", global_init);
  if (global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) throw std::runtime_error("libcurl failed to initialise");
  return curl;  // the library stays loaded for the process's life
}

}  // namespace

const CurlLibrary& curl_library() {
  // A failed load throws out of the initialiser, so the next call tries again.
  static const CurlLibrary library = load();
  return library;
}

}  // namespace orvane::http

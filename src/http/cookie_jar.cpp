#include "http/cookie_jar.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "http/private_files.h"
#include "http/transfer.h"

namespace orvane::http {
namespace {

void lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
    (*static_cast<std::array<std::mutex, CURL_LOCK_DATA_LAST>*>(user))[data].lock();
}

void unlock(CURL*, curl_lock_data data, void* user) {
    (*static_cast<std::array<std::mutex, CURL_LOCK_DATA_LAST>*>(user))[data].unlock();
}

using Easy = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;

Easy easy_on(CURLSH* share) {
    Easy curl(curl_easy_init(), curl_easy_cleanup);
    if (curl) {
        curl_easy_setopt(curl.get(), CURLOPT_SHARE, share);
        curl_easy_setopt(curl.get(), CURLOPT_COOKIEFILE, "");
    }
    return curl;
}

}  // namespace

CookieJar::CookieJar(std::filesystem::path file) : file_(std::move(file)) {
    init_curl();
    share_ = curl_share_init();
    curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, lock);
    curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, unlock);
    curl_share_setopt(share_, CURLSHOPT_USERDATA, &locks_);
    if (Easy curl = easy_on(share_); curl && std::filesystem::exists(file_)) {
        curl_easy_setopt(curl.get(), CURLOPT_COOKIEFILE, file_.c_str());
        curl_easy_setopt(curl.get(), CURLOPT_COOKIELIST, "RELOAD");
    }
}

CookieJar::~CookieJar() { curl_share_cleanup(share_); }

void CookieJar::save() {
    if (file_.empty()) return;
    std::lock_guard guard(save_lock_);
    Easy curl = easy_on(share_);
    curl_slist* cookies = nullptr;
    if (!curl || curl_easy_getinfo(curl.get(), CURLINFO_COOKIELIST, &cookies) != CURLE_OK) return;
    std::string text = "# Netscape HTTP Cookie File\n";
    for (curl_slist* c = cookies; c; c = c->next) text += std::string(c->data) + "\n";
    curl_slist_free_all(cookies);

    files::create_private_folders(file_.parent_path());
    const std::filesystem::path temporary = file_.string() + ".tmp";
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return;
    bool written = ::fchmod(fd, 0600) == 0 && files::write_all(fd, text) == 0;
    written = ::close(fd) == 0 && written;
    std::error_code ignored;
    if (written) std::filesystem::rename(temporary, file_, ignored);
}

}  // namespace orvane::http

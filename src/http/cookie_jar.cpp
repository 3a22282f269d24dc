#include "http/cookie_jar.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "http/curl_library.h"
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

using Easy = std::unique_ptr<CURL, decltype(CurlLibrary::easy_cleanup)>;

Easy easy_on(CURLSH* share) {
    const CurlLibrary& api = curl_library();
    Easy curl(api.easy_init(), api.easy_cleanup);
    if (curl) {
        api.easy_setopt(curl.get(), CURLOPT_SHARE, share);
        api.easy_setopt(curl.get(), CURLOPT_COOKIEFILE, "");
    }
    return curl;
}

}  // namespace

CookieJar::CookieJar(std::filesystem::path file) : file_(std::move(file)) {}

CookieJar::~CookieJar() {
    if (share_) curl_library().share_cleanup(share_);
}

CURLSH* CookieJar::share() {
    std::call_once(made_, [this] {
        const CurlLibrary& api = curl_library();
        CURLSH* share = api.share_init();
        api.share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
        api.share_setopt(share, CURLSHOPT_LOCKFUNC, lock);
        api.share_setopt(share, CURLSHOPT_UNLOCKFUNC, unlock);
        api.share_setopt(share, CURLSHOPT_USERDATA, &locks_);
        if (Easy easy = easy_on(share); easy && std::filesystem::exists(file_)) {
            api.easy_setopt(easy.get(), CURLOPT_COOKIEFILE, file_.c_str());
            api.easy_setopt(easy.get(), CURLOPT_COOKIELIST, "RELOAD");
        }
        share_ = share;
    });
    return share_;
}

void CookieJar::save() {
    if (file_.empty()) return;
    std::lock_guard guard(save_lock_);
    if (!share_) return;  // never used: the file holds every cookie already
    Easy curl = easy_on(share_);
    curl_slist* cookies = nullptr;
    const CurlLibrary& api = curl_library();
    if (!curl || api.easy_getinfo(curl.get(), CURLINFO_COOKIELIST, &cookies) != CURLE_OK) return;
    std::string text = "# Netscape HTTP Cookie File\n";
    for (curl_slist* c = cookies; c; c = c->next) text += std::string(c->data) + "\n";
    api.slist_free_all(cookies);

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

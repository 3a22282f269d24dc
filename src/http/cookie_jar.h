// One cookie store shared by every exchange of the HTTP bridge, kept in a file
// (Netscape format, owner-only) so that it survives a restart.
#pragma once

#include <curl/curl.h>

#include <array>
#include <filesystem>
#include <mutex>

namespace orvane::http {

class CookieJar {
public:
    // Loads the file when it exists; a missing or unreadable file gives an empty
    // jar. An empty path keeps the cookies in memory only.
    explicit CookieJar(std::filesystem::path file);
    ~CookieJar();
    CookieJar(const CookieJar&) = delete;
    CookieJar& operator=(const CookieJar&) = delete;

    CURLSH* share() const { return share_; }

    // Writes every cookie to the file (a temporary file renamed over it, mode
    // 0600, missing folders created 0700). Best effort: failures are ignored.
    void save();

private:
    std::filesystem::path file_;
    CURLSH* share_;
    std::array<std::mutex, CURL_LOCK_DATA_LAST> locks_;
    std::mutex save_lock_;
};

}  // namespace orvane::http

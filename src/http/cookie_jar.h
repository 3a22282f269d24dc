// One cookie store shared by every exchange of the HTTP bridge, kept in a file
// (Netscape format, owner-only) so that it survives a restart.
#pragma once

#include <curl/curl.h>

#include <array>
#include <atomic>
#include <filesystem>
#include <mutex>

namespace orvane::http {

class CookieJar {
public:
    // The jar is made, and the file loaded when it exists, on the first call of
    // share(); a missing or unreadable file gives an empty jar. An empty path
    // keeps the cookies in memory only.
    explicit CookieJar(std::filesystem::path file);
    ~CookieJar();
    CookieJar(const CookieJar&) = delete;
    CookieJar& operator=(const CookieJar&) = delete;

    // Throws std::runtime_error when libcurl cannot be loaded.
    CURLSH* share();

    // Writes every cookie to the file (a temporary file renamed over it, mode
    // 0600, missing folders created 0700). Best effort: failures are ignored.
    void save();

private:
    std::filesystem::path file_;
    std::once_flag made_;
    std::atomic<CURLSH*> share_ = nullptr;
    std::array<std::mutex, CURL_LOCK_DATA_LAST> locks_;
    std::mutex save_lock_;
};

}  // namespace orvane::http

// Downloading the application's installer into the data folder and starting it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace orvane::updater {

inline constexpr const char* kInstallerFileName = "update-setup.exe";
inline constexpr const char* kProgressEvent = "update-progress";

// The payload of "update-progress".
struct Progress {
  std::uint64_t downloaded = 0;
  std::uint64_t pct = 0;
  std::uint64_t total = 0;

  nlohmann::json to_json() const;  // {"downloaded", "pct", "total"}, in this order
  bool operator==(const Progress&) const = default;
};

// The total in use: the answer's Content-Length wins over the caller's total.
std::optional<std::uint64_t> total_in_use(std::optional<std::uint64_t> content_length,
                                          std::optional<std::uint64_t> requested_total);

// The event after a piece, `downloaded` counting it: none without a total or with a total of 0.
std::optional<Progress> progress_after_piece(std::uint64_t downloaded, std::optional<std::uint64_t> total);

// The last event once the body has ended: none without a total.
std::optional<Progress> final_progress(std::uint64_t downloaded, std::optional<std::uint64_t> total);

struct DownloadResult {
  bool ok = false;
  std::string path;   // the written file, as text (invalid UTF-8 replaced by U+FFFD)
  std::string error;  // the error text for the page
};

struct InstallResult {
  bool exit_now = false;  // the installer runs: the caller cleans up and ends with exit code 0
  std::string error;      // otherwise the error text for the page
};

class Updater {
 public:
  // The application data folder, or none when it cannot be determined.
  using DataFolder = std::function<std::optional<std::filesystem::path>()>;
  // Receives each progress payload, on the downloading thread, in order.
  using ProgressSink = std::function<void(const Progress&)>;

  explicit Updater(DataFolder data_folder, long stall_seconds = 60);

  // Blocking: run it on a worker thread. One download at a time; a second
  // call while one runs is refused.
  DownloadResult download(const std::string& url, std::optional<std::uint64_t> total, const ProgressSink& progress);

  // Starts the file that the last successful download wrote, without
  // arguments and without waiting for it; any other path is refused.
  InstallResult install(const std::string& path);

 private:
  DownloadResult download_to(const std::filesystem::path& target, const std::string& url,
                             std::optional<std::uint64_t> total, const ProgressSink& progress);

  DataFolder data_folder_;
  long stall_seconds_;
  std::mutex mutex_;
  bool downloading_ = false;
  std::optional<std::string> last_download_;  // the path answered by the last successful download
};

}  // namespace orvane::updater

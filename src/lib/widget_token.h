#pragma once
// The file "widget-token.json" in the application data folder, which a desktop
// widget outside the application reads: {"token":"…"}, compact, no BOM, no
// line break at the end.
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

std::string widget_token_json(std::string_view token);

// Creates the folder (and missing parents, owner-only) and replaces the file
// atomically with an owner-only one. Returns the operating system's error text
// on failure; the earlier file is then left as it was.
std::optional<std::string> write_widget_token(const std::filesystem::path& folder, std::string_view token);

// Writes the token file off the calling thread, one write at a time. Tokens
// that arrive while a write is under way are coalesced: only the newest is
// written next, and every call it replaced is answered with that write's
// outcome, so the file always ends with the newest token.
class TokenFileWriter {
 public:
  using Write = std::function<std::optional<std::string>(const std::filesystem::path&, std::string_view)>;
  // Gets the outcome of the write that holds a call's token (or a newer one);
  // called on the writing thread.
  using Done = std::function<void(const std::optional<std::string>& error)>;

  explicit TokenFileWriter(Write write = write_widget_token) : write_(std::move(write)) {}
  // Waits for the write under way, and those queued, to end.
  ~TokenFileWriter();
  TokenFileWriter(const TokenFileWriter&) = delete;
  TokenFileWriter& operator=(const TokenFileWriter&) = delete;

  void write(std::filesystem::path folder, std::string token, Done done);

 private:
  struct Request {
    std::filesystem::path folder;
    std::string token;
    std::vector<Done> waiting;
  };
  // Writes the newest request until none is left; on a thread of its own.
  void drain();

  Write write_;
  std::mutex mutex_;
  std::condition_variable idle_;
  std::optional<Request> next_;
  bool writing_ = false;
};

}  // namespace orvane

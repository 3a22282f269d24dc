// One running instance of the application per data folder: two processes on
// one web data folder, cookie file and token file would each overwrite what the
// other wrote. A second launch hands over to the running instance over the
// session bus (GApplication's uniqueness) and ends; without a session bus, a
// lock in the data folder turns it away.
#pragma once

#include <gio/gio.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace orvane::runtime {

class InstanceClaim {
 public:
  enum class Outcome {
    first,          // this process runs the application
    handed_over,    // the running instance was asked to come forward
    folder_in_use,  // another process holds the folder's lock
    lock_failed,    // the folder's lock cannot be taken (lock_error() says why)
  };

  // `folder`: the data folder; none keeps nothing on disk, and any number
  // of such instances may run.
  InstanceClaim(const std::string& identifier, const std::optional<std::filesystem::path>& folder);
  // Lets the next instance run.
  ~InstanceClaim();
  InstanceClaim(const InstanceClaim&) = delete;
  InstanceClaim& operator=(const InstanceClaim&) = delete;

  Outcome outcome() const { return outcome_; }
  const std::string& lock_error() const { return lock_error_; }
  // The first instance: `activated` runs on the main thread each time another
  // launch hands over.
  void on_activated(std::function<void()> activated) { activated_ = std::move(activated); }

 private:
  bool hand_over_if_running(const std::string& name);
  static void on_activate(GApplication*, gpointer self);
  void lock_failed(const std::string& what, int error);

  GApplication* application_ = nullptr;
  int lock_ = -1;
  Outcome outcome_ = Outcome::first;
  std::string lock_error_;
  std::function<void()> activated_;
};

}  // namespace orvane::runtime

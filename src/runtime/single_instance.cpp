#include "runtime/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace orvane::runtime {
namespace {

// The application's identifier and the folder: instances on other data folders
// (another XDG_DATA_HOME) run side by side on one bus. The folder is named by
// its canonical path, so every spelling of one folder ("data//./", a link to
// it) gives one name.
std::string bus_name(const std::string& identifier, const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::path canonical = std::filesystem::weakly_canonical(folder, error);
  if (error) canonical = folder.lexically_normal();
  gchar* digest = g_compute_checksum_for_string(G_CHECKSUM_SHA256, canonical.c_str(), -1);
  std::string name = identifier + ".f" + std::string(digest, 16);
  g_free(digest);
  return name;
}

}  // namespace

InstanceClaim::InstanceClaim(const std::string& identifier, const std::optional<std::filesystem::path>& folder) {
  if (!folder) return;
  g_mkdir_with_parents(folder->c_str(), 0700);
  if (hand_over_if_running(bus_name(identifier, *folder))) {
    outcome_ = Outcome::handed_over;
    return;
  }
  // The bus guards one session; the lock also guards the folder against an
  // instance of another session, or of none. A lock that cannot be taken
  // leaves nothing to tell a second writer by: this one does not start.
  const std::filesystem::path lock_file = *folder / "instance.lock";
  lock_ = ::open(lock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock_ < 0) {
    lock_failed("cannot open " + lock_file.string(), errno);
  } else if (::flock(lock_, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) {
      outcome_ = Outcome::folder_in_use;
    } else {
      lock_failed("cannot lock " + lock_file.string(), errno);
    }
  }
}

void InstanceClaim::lock_failed(const std::string& what, int error) {
  outcome_ = Outcome::lock_failed;
  lock_error_ = what + ": " + std::strerror(error) + (error == ELOOP ? " (it is a symbolic link)" : "");
}

InstanceClaim::~InstanceClaim() {
  if (application_) g_object_unref(application_);
  if (lock_ >= 0) ::close(lock_);
}

bool InstanceClaim::hand_over_if_running(const std::string& name) {
  if (!g_application_id_is_valid(name.c_str())) return false;
  application_ = g_application_new(name.c_str(), G_APPLICATION_DEFAULT_FLAGS);
  g_signal_connect(application_, "activate", G_CALLBACK(on_activate), this);
  // Without a session bus this registers the process alone and it runs.
  GError* error = nullptr;
  if (!g_application_register(application_, nullptr, &error)) {
    g_warning("cannot register with the session bus: %s", error->message);
    g_error_free(error);
    return false;
  }
  if (!g_application_get_is_remote(application_)) return false;
  g_application_activate(application_);
  // The request is sent without waiting for its answer: it must leave before the process ends.
  if (GDBusConnection* bus = g_application_get_dbus_connection(application_))
    g_dbus_connection_flush_sync(bus, nullptr, nullptr);
  return true;
}

void InstanceClaim::on_activate(GApplication*, gpointer self) {
  auto* claim = static_cast<InstanceClaim*>(self);
  if (claim->activated_) claim->activated_();
}

}  // namespace orvane::runtime

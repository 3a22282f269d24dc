#include "runtime/notification_plugin.h"

#include <libnotify/notify.h>

#include <mutex>

#include "runtime/args.h"

namespace orvane::runtime {

namespace {

std::mutex notify_lock;  // libnotify keeps global state

// Shows one notification; the error text when the service refuses or is absent.
std::optional<std::string> show(const std::string& app_name, const std::string& title,
                                const std::optional<std::string>& body) {
  std::lock_guard lock(notify_lock);
  if (!notify_is_initted() && !notify_init(app_name.c_str())) return "cannot reach the notification service";
  NotifyNotification* notification = notify_notification_new(title.c_str(), body ? body->c_str() : nullptr, nullptr);
  GError* error = nullptr;
  const bool shown = notify_notification_show(notification, &error);
  g_object_unref(notification);
  if (shown) return std::nullopt;
  std::string text = error ? error->message : "the notification could not be shown";
  if (error) g_error_free(error);
  // A failed first contact leaves libnotify initialised against nothing; start
  // afresh next time (the service may have come up).
  notify_uninit();
  return text;
}

void post_notification(App& app, Invocation& call) {
  const Args args(call);
  std::string title = args.string("title");
  std::optional<std::string> body = args.optional_string("body");
  App::spawn([name = app.context().config.product_name, title, body, responder = call.responder] {
    if (auto error = show(name, title, body)) {
      responder.reject(*error);
    } else {
      responder.resolve(nullptr);
    }
  });
}

}  // namespace

Plugin notification_plugin() {
  return {"notification",
          nullptr,
          {{"is_permission_granted", [](App&, Invocation& call) { call.responder.resolve(true); }},
           {"request_permission", [](App&, Invocation& call) { call.responder.resolve("granted"); }},
           {"notify", post_notification},
           {"show", post_notification}}};
}

}  // namespace orvane::runtime

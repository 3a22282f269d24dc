/*
 * Compiles one blocking content rule, for top-frame document loads of http and https addresses,
 * into a filter store under the given folder, asynchronously. Content managers that ask for the
 * rule before compilation ends are referenced and queued. compiled then hands them the filter, or
 * nothing on failure, and releases them. The destructor cancels a pending compile, so its callback
 * does not touch the destroyed object.
 */
#include "runtime/top_frame_filter.h"

#include <cstring>

namespace orvane::runtime {

namespace {

constexpr char kRuleName[] = "top-frame-stays-local";
constexpr char kRule[] =
    R"([{"trigger": {"url-filter": "^https?://", "resource-type": ["document"], "load-context": ["top-frame"]},)"
    R"( "action": {"type": "block"}}])";

}  // namespace

TopFrameFilter::TopFrameFilter(const std::optional<std::filesystem::path>& folder) {
  // Without a folder, compiling_ stays false and apply does nothing.
  if (!folder) return;
  compiling_ = true;
  cancellable_ = g_cancellable_new();
  WebKitUserContentFilterStore* store = webkit_user_content_filter_store_new((*folder / "content-filters").c_str());
  // kRule has static storage, so the bytes need no copy.
  GBytes* rule = g_bytes_new_static(kRule, std::strlen(kRule));
  webkit_user_content_filter_store_save(store, kRuleName, rule, cancellable_, on_compiled, this);
  g_bytes_unref(rule);
  g_object_unref(store);
}

TopFrameFilter::~TopFrameFilter() {
  if (cancellable_) {
    g_cancellable_cancel(cancellable_);
    g_object_unref(cancellable_);
  }
  for (WebKitUserContentManager* manager : waiting_) g_object_unref(manager);
  if (filter_) webkit_user_content_filter_unref(filter_);
}

void TopFrameFilter::apply(WebKitUserContentManager* manager) {
  if (filter_) {
    webkit_user_content_manager_add_filter(manager, filter_);
  } else if (compiling_) {
    waiting_.push_back(WEBKIT_USER_CONTENT_MANAGER(g_object_ref(manager)));
  }
}

void TopFrameFilter::on_compiled(GObject* store, GAsyncResult* result, gpointer self) {
  GError* error = nullptr;
  WebKitUserContentFilter* filter =
      webkit_user_content_filter_store_save_finish(WEBKIT_USER_CONTENT_FILTER_STORE(store), result, &error);
  // Errors other than cancellation still reach compiled with a null filter, so the waiting
  // managers are released.
  if (error) {
    const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    if (!cancelled)
      g_warning("cannot compile the rule that keeps windows on the application's pages: %s", error->message);
    g_error_free(error);
    if (cancelled) return;  // the application, and `self` with it, is gone
  }
  static_cast<TopFrameFilter*>(self)->compiled(filter);
}

void TopFrameFilter::compiled(WebKitUserContentFilter* filter) {
  compiling_ = false;
  // The reference returned by save_finish is kept here and dropped in the destructor.
  filter_ = filter;
  for (WebKitUserContentManager* manager : waiting_) {
    if (filter_) webkit_user_content_manager_add_filter(manager, filter_);
    g_object_unref(manager);
  }
  waiting_.clear();
}

}  // namespace orvane::runtime

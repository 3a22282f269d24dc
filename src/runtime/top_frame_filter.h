#pragma once
// A content rule that keeps every window's main frame off the web: WebKit
// applies it in the web process before a request is sent, so a top-level load
// of an http or https address never reaches its server and no answer of it
// (not even a redirect's empty document) takes the window; the window sees the
// load fail and hands the address to the browser. Frames inside a page, such as
// an embedded map, are not concerned. The application's own pages come from
// its custom scheme, which the rule does not match.
#include <webkit2/webkit2.h>

#include <filesystem>
#include <optional>
#include <vector>

namespace orvane::runtime {

class TopFrameFilter {
 public:
  // Compiles the rule into `folder`; without a folder there is no rule, and
  // the windows turn such loads away once their answer comes.
  explicit TopFrameFilter(const std::optional<std::filesystem::path>& folder);
  ~TopFrameFilter();
  TopFrameFilter(const TopFrameFilter&) = delete;
  TopFrameFilter& operator=(const TopFrameFilter&) = delete;

  // Gives the rule to a window's content manager, now or once it is compiled.
  void apply(WebKitUserContentManager* manager);

 private:
  static void on_compiled(GObject* store, GAsyncResult* result, gpointer self);
  // Hands the rule (none if it could not be compiled) to the waiting managers.
  void compiled(WebKitUserContentFilter* filter);

  bool compiling_ = false;
  GCancellable* cancellable_ = nullptr;
  WebKitUserContentFilter* filter_ = nullptr;
  std::vector<WebKitUserContentManager*> waiting_;  // held until the rule is compiled
};

}  // namespace orvane::runtime

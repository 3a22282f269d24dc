#pragma once
#include "runtime/app.h"

namespace orvane::runtime {

// Desktop notifications through the freedesktop notification service
// (libnotify). Showing one runs on a worker thread; its failure reaches the page.
Plugin notification_plugin();

}  // namespace orvane::runtime

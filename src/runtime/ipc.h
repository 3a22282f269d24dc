#pragma once
// The IPC bridge between a page and the shell: a script injected at document
// start into the top frame of the application's own pages defines
// window.__ORVANE_IPC__; calls arrive as WebKit script messages with a reply.
#include <string>

#include "runtime/invoke.h"

namespace orvane::runtime {
class Window;
}

namespace orvane::runtime::ipc {

// 128 random bits in hex: a window's bridge key. Only the injected script
// knows it, so messages posted from sub-frames (which lack the script) are
// refused.
std::string random_key();

// The injected script for one window.
std::string bridge_script(const std::string& window_label, const std::string& webview_label, const std::string& key,
                          const std::string& origin);

// The text the page's call receives: {"ok": value} or {"error": text}.
std::string encode_answer(const Answer& answer);

// Installs the script and the message handler on the window's web view.
void attach(Window& window);
void detach(Window& window);

// Hands an event to the page of this window.
void deliver_event(Window& window, const std::string& event, const json& payload);

}  // namespace orvane::runtime::ipc

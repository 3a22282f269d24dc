#pragma once
// The IPC bridge between a page and the shell. Two scripts run at document
// start in the top frame of the application's own pages: the door, in the
// page's script world, defines window.__ORVANE_IPC__ and hands each call as
// text to the bridge, in a script world of its own, through a document event;
// only the bridge can post to the message handler, so no page or frame script
// can hand the shell an object to convert. Calls arrive as WebKit script
// messages with a reply.
#include <memory>
#include <string>

#include "runtime/invoke.h"

namespace orvane::runtime {
class Window;
}

namespace orvane::runtime::ipc {

// 128 random bits in hex: a window's bridge key. Only the bridge script
// knows it; messages without it are refused.
std::string random_key();

// The page's door for one window (page's world) and the bridge (its own world).
std::string door_script(const std::string& window_label, const std::string& webview_label, const std::string& origin);
std::string bridge_script(const std::string& key, const std::string& origin);

// The text the page's call receives: {"ok": value} or {"error": text}.
std::string encode_answer(const Answer& answer);

// What the bridge keeps for one window (its key, its calls in flight).
struct Channel;

// Installs the script and the message handler on the window's web view.
std::shared_ptr<Channel> attach(Window& window);
// Stops taking the window's messages; its calls in flight are never answered.
void detach(Window& window);

// Hands an event to the page of this window.
void deliver_event(Window& window, const std::string& event, const json& payload);

}  // namespace orvane::runtime::ipc

#pragma once
// One command call from a page, and the one-shot responder that answers it.
#include <atomic>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace orvane::runtime {

using json = nlohmann::json;

struct Answer {
  bool ok = true;
  json value;         // the success value
  std::string error;  // the plain error text
};

// Answers a call exactly once; further answers are ignored. Copies share the
// same call, so a responder can travel into a worker task. If every copy is
// dropped unanswered, the page gets an error instead of waiting for ever.
class Responder {
 public:
  using Deliver = std::function<void(Answer)>;
  explicit Responder(Deliver deliver) : slot_(std::make_shared<Slot>(std::move(deliver))) {}

  void resolve(json value) const { slot_->answer({true, std::move(value), {}}); }
  void reject(std::string text) const { slot_->answer({false, nullptr, std::move(text)}); }
  bool answered() const { return slot_->done.load(); }

 private:
  struct Slot {
    explicit Slot(Deliver d) : deliver(std::move(d)) {}
    ~Slot() { answer({false, nullptr, "the command ended without an answer"}); }
    void answer(Answer a) {
      if (!done.exchange(true) && deliver) deliver(std::move(a));
    }
    Deliver deliver;
    std::atomic<bool> done{false};
  };
  std::shared_ptr<Slot> slot_;
};

struct Invocation {
  std::string command;               // "platform_os", "plugin:window|close", ...
  json args = json::object();        // the JSON arguments the page sent
  std::optional<std::string> bytes;  // set when the page sent a raw-bytes payload
  std::string window_label;
  std::string webview_label;
  bool local = false;  // the calling page was served from the application's own origin
  Responder responder;
  std::vector<std::uint64_t> scope_ids;  // handed over by the capability check (HTTP bridge)
};

}  // namespace orvane::runtime

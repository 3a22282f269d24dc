#include "runtime/ipc.h"

#include <jsc/jsc.h>

#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string_view>

#include "runtime/app.h"
#include "runtime/ipc_message.h"
#include "runtime/window.h"

namespace orvane::runtime::ipc {

namespace {

constexpr const char* kHandler = "orvane_ipc";
// The script world of the bridge: the page's scripts run in another one and
// share only the document with it.
constexpr const char* kWorld = "orvane-bridge";
// The document events between the page's door and the bridge.
constexpr const char* kCallEvent = "orvane-ipc-call";
constexpr const char* kAnswerEvent = "orvane-ipc-answer";

std::string dump(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

// Every answer travels as the reply's message text, which the bridge script
// hands on as the answer. A reply value would have to be a JavaScript value of
// the JavaScript context WebKit keeps for script messages: WebKit reads the
// value through that context, and it replaces the context after ten idle
// seconds, so a value made in any other context (or in the one a call came
// with, answered later) is read across two JavaScript heaps and corrupts them.
void return_text(WebKitScriptMessageReply* reply, const std::string& text) {
  webkit_script_message_reply_return_error_message(reply, text.c_str());
}

// Calls one page may have waiting for their answers at a time; more are
// refused at once, so that no page can pile up threads, transfers or queued
// messages without end.
constexpr std::size_t kMaxCallsInFlight = 256;
// Messages up to this size are read on the main thread as they come (a few
// milliseconds at most); a larger one, and every later one of its page until
// it has been read, go to the page's reader thread, in order.
constexpr std::size_t kReadAtOnce = 64 << 10;

std::string too_many_calls_refusal() {
  return "IPC call refused: the page already waits for " + std::to_string(kMaxCallsInFlight) + " answers";
}

}  // namespace

// What the bridge keeps for one window. Main thread only, but for the key.
struct Channel {
  Channel(App& app, const Window& window)
      : app(app), label(window.label()), window_id(window.id()), key(random_key()) {}

  // The window, while it still exists.
  Window* window() const {
    Window* found = app.window(label);
    return found && found->id() == window_id ? found : nullptr;
  }

  App& app;
  const std::string label;
  const std::uint64_t window_id;
  const std::string key;
  std::size_t in_flight = 0;      // calls taken and not yet answered
  std::size_t queued = 0;         // messages with the reader, not yet back
  GThreadPool* reader = nullptr;  // one thread at a time: messages are read in order
};

namespace {

// One call waiting for its answer: the reply is released on the main thread,
// where the call also stops counting as in flight.
struct PendingReply {
  PendingReply(std::shared_ptr<Channel> channel, WebKitScriptMessageReply* message_reply)
      : channel(std::move(channel)), reply(webkit_script_message_reply_ref(message_reply)) {
    ++this->channel->in_flight;
  }
  ~PendingReply() {
    --channel->in_flight;
    webkit_script_message_reply_unref(reply);
  }
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;

  std::shared_ptr<Channel> channel;
  WebKitScriptMessageReply* reply;
};

void send_answer(const PendingReply& pending, const Answer& answer) {
  if (!pending.channel->window()) return;  // the web view is gone: drop it
  return_text(pending.reply, encode_answer(answer));
}

Responder make_responder(std::shared_ptr<PendingReply> pending) {
  return Responder([pending = std::move(pending)](Answer answer) mutable {
    // Runs once, on any thread; the answer and the last reference go to the main thread.
    App::on_main([owned = std::move(pending), answer = std::move(answer)] { send_answer(*owned, answer); });
  });
}

void refuse(WebKitScriptMessageReply* reply, const std::string& text) {
  return_text(reply, encode_answer({false, nullptr, text}));
}

// The message as text (WebKit's copy of it, made UTF-8); none when the page
// posted anything else.
using Text = std::shared_ptr<GBytes>;
std::optional<Text> message_text(JSCValue* message) {
  if (!jsc_value_is_string(message)) return std::nullopt;
  GBytes* bytes = jsc_value_to_string_as_bytes(message);
  if (!bytes) return std::nullopt;
  return Text(bytes, g_bytes_unref);
}

std::string_view view(const Text& text) {
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(text.get(), &size));
  return {data ? data : "", size};
}

// Runs a read message's call, or answers its refusal. Main thread. Answers
// what is left of the message, its arguments, for the caller to free.
json run(std::shared_ptr<PendingReply> pending, Decoded decoded) {
  Window* window = pending->channel->window();
  if (!decoded.call) {
    if (window) return_text(pending->reply, encode_answer({false, nullptr, decoded.refusal}));
    return nullptr;
  }
  DecodedCall& call = *decoded.call;
  if (!window) return std::move(call.args);  // the web view went away with its page
  Invocation invocation{std::move(call.command),
                        std::move(call.args),
                        std::move(call.bytes),
                        window->label(),
                        window->label(),
                        true,
                        make_responder(std::move(pending)),
                        {}};
  window->app().dispatch(invocation);
  return std::move(invocation.args);
}

// Runs `job` on the channel's reader thread, after every job handed over before it.
void on_reader(Channel& channel, std::function<void()> job) {
  if (!channel.reader) {
    const auto run_job = [](gpointer data, gpointer) {
      std::unique_ptr<std::function<void()>> job(static_cast<std::function<void()>*>(data));
      (*job)();
    };
    channel.reader = g_thread_pool_new(run_job, nullptr, 1, FALSE, nullptr);
  }
  g_thread_pool_push(channel.reader, new std::function<void()>(std::move(job)), nullptr);
}

// Reads the message on the reader thread, runs it on the main thread, and
// frees it and its arguments on the reader thread again: a large value takes
// long to free too. The pending reply is only ever released on the main thread.
void read_later(std::shared_ptr<PendingReply> pending, Text text) {
  Channel& channel = *pending->channel;
  ++channel.queued;
  on_reader(channel, [pending = std::move(pending), text = std::move(text)]() mutable {
    Decoded decoded = decode_message(view(text), pending->channel->key);
    text.reset();
    App::on_main([pending = std::move(pending), decoded = std::move(decoded)]() mutable {
      const std::shared_ptr<Channel> channel = pending->channel;
      --channel->queued;
      json leftover = run(std::move(pending), std::move(decoded));
      if (channel->reader) on_reader(*channel, [leftover = std::move(leftover)] {});
    });
  });
}

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data) {
  auto& window = *static_cast<Window*>(data);
  std::optional<Text> text = message_text(message);
  if (!text) {
    refuse(reply, kRefusedSender);
    return TRUE;
  }
  const char* uri = webkit_web_view_get_uri(window.web_view());
  if (!uri || !window.app().is_app_url(uri)) {
    refuse(reply, "IPC call refused: the page is not served by the application");
    return TRUE;
  }
  const std::shared_ptr<Channel>& channel = window.ipc_channel();
  if (channel->in_flight >= kMaxCallsInFlight) {
    refuse(reply, too_many_calls_refusal());
    return TRUE;
  }
  auto pending = std::make_shared<PendingReply>(channel, reply);
  if (view(*text).size() <= kReadAtOnce && channel->queued == 0) {
    run(std::move(pending), decode_message(view(*text), channel->key));
  } else {
    read_later(std::move(pending), std::move(*text));
  }
  return TRUE;
}

}  // namespace

std::string random_key() {
  std::random_device device;
  std::string key;
  static constexpr char kHex[] = "0123456789abcdef";
  for (int i = 0; i < 4; ++i) {
    const std::uint32_t word = device();
    for (int shift = 0; shift < 32; shift += 4) key += kHex[(word >> shift) & 0xf];
  }
  return key;
}

std::string encode_answer(const Answer& answer) {
  return answer.ok ? dump(json{{"ok", answer.value}}) : dump(json{{"error", answer.error}});
}

// The page scripts below are JavaScript inside raw strings: kept as written.
// clang-format off
std::string door_script(const std::string& window_label, const std::string& webview_label,
                        const std::string& origin) {
  return R"JS((() => {
  if (window.top !== window || window.location.origin !== )JS" + dump(origin) + R"JS( || window.__ORVANE_IPC__) return;
  // Every built-in the door uses is taken here, before any page script runs,
  // so a page that later replaces one (JSON.stringify, Function.prototype.call,
  // dispatchEvent, ...) does not break its calls.
  const uncurry = Function.prototype.call.bind.bind(Function.prototype.call);
  const hasOwn = uncurry(Object.prototype.hasOwnProperty);
  const apply = uncurry(Function.prototype.apply);
  const subarray = uncurry(Object.getPrototypeOf(Uint8Array.prototype).subarray);
  const dispatch = uncurry(EventTarget.prototype.dispatchEvent);
  const addListener = uncurry(EventTarget.prototype.addEventListener);
  const detailOf = uncurry(Object.getOwnPropertyDescriptor(CustomEvent.prototype, 'detail').get);
  const indexOf = uncurry(String.prototype.indexOf);
  const slice = uncurry(String.prototype.slice);
  const reportError = uncurry(console.error);
  const { stringify, parse } = JSON;
  const { freeze, defineProperty } = Object;
  const { fromCharCode } = String;
  const reject = Promise.reject.bind(Promise);
  const PromiseOf = Promise;
  const Event = CustomEvent;
  const toText = String;
  const encode = btoa;
  const isView = ArrayBuffer.isView;
  const Bytes = Uint8Array;
  const Buffer = ArrayBuffer;
  const consoleObject = console;
  const root = document;
  const waiting = { __proto__: null };
  let lastId = 0;
  let sink = null;
  const base64 = (bytes) => {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += apply(fromCharCode, null, subarray(bytes, i, i + 0x8000));
    return encode(text);
  };
  // Answers come back as "<id> <answer JSON>" from the bridge.
  addListener(root, )JS" + dump(kAnswerEvent) + R"JS(, (event) => {
    const detail = detailOf(event);
    if (typeof detail !== 'string') return;
    const space = indexOf(detail, ' ');
    const id = slice(detail, 0, space);
    const settle = waiting[id];
    if (!settle) return;
    delete waiting[id];
    settle(slice(detail, space + 1));
  });
  const ipc = freeze({
    windowLabel: )JS" + dump(window_label) + R"JS(,
    webviewLabel: )JS" + dump(webview_label) + R"JS(,
    invoke(cmd, args) {
      const message = { __proto__: null, cmd: toText(cmd) };
      let text;
      try {
        if (args instanceof Buffer) message.bytes = base64(new Bytes(args));
        else if (isView(args)) message.bytes = base64(new Bytes(args.buffer, args.byteOffset, args.byteLength));
        else message.args = args === undefined ? {} : args;
        text = stringify(message);
      } catch (err) { return reject(toText(err)); }
      if (typeof text !== 'string') return reject('the arguments cannot be sent as JSON');
      return new PromiseOf((resolve, fail) => {
        lastId += 1;
        const id = toText(lastId);
        waiting[id] = (answer) => {
          let reply;
          try { reply = parse(answer); } catch (err) { fail(toText(err)); return; }
          if (hasOwn(reply, 'error')) fail(reply.error); else resolve(reply.ok);
        };
        // The bridge takes the call by cancelling the event; nothing took it
        // when the bridge is not there.
        const call = new Event()JS" + dump(kCallEvent) + R"JS(, { detail: id + ' ' + text, cancelable: true });
        if (dispatch(root, call)) {
          delete waiting[id];
          fail('IPC call refused: the shell bridge is not available on this page');
        }
      });
    },
    setEventSink(next) { sink = typeof next === 'function' ? next : null; },
    // The payload comes as JSON text: parsed as data, a key such as "__proto__"
    // stays an ordinary member.
    __deliver(event, payloadJson) {
      if (!sink) return;
      try { sink(event, parse(payloadJson)); } catch (err) { reportError(consoleObject, err); }
    },
  });
  defineProperty(window, '__ORVANE_IPC__', { value: ipc, enumerable: false, configurable: false, writable: false });
})();
)JS";
}

std::string bridge_script(const std::string& key, const std::string& origin) {
  return R"JS((() => {
  if (window.top !== window || window.location.origin !== )JS" + dump(origin) + R"JS() return;
  const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.)JS" + kHandler + R"JS(;
  if (!channel) return;
  const key = )JS" + dump(key) + R"JS(;
  // The shell takes at most this many UTF-8 bytes, the key included.
  const room = )JS" + std::to_string(kMaxMessageBytes) + R"JS( - key.length;
  // Whether text from `from` on is longer than `room` in UTF-8, counted
  // without copying it (a pair of surrogates is four bytes; JSON text holds no
  // lone one).
  const tooLarge = (text, from) => {
    const units = text.length - from;
    if (units > room) return true;
    if (units * 3 <= room) return false;
    let bytes = 0;
    for (let i = from; i < text.length && bytes <= room; i += 1) {
      const unit = text.charCodeAt(i);
      if (unit < 0x80) bytes += 1;
      else if (unit < 0x800) bytes += 2;
      else if (unit >= 0xd800 && unit < 0xdc00) { bytes += 4; i += 1; }
      else bytes += 3;
    }
    return bytes > room;
  };
  // Only texts are taken: the handler never sees an object a page made.
  document.addEventListener()JS" + dump(kCallEvent) + R"JS(, (event) => {
    const detail = event.detail;
    if (typeof detail !== 'string') return;
    const space = detail.indexOf(' ');
    if (space < 0) return;
    event.preventDefault();
    const id = detail.slice(0, space);
    const answer = (text) => {
      document.dispatchEvent(new CustomEvent()JS" + dump(kAnswerEvent) + R"JS(, { detail: id + ' ' + text }));
    };
    // A message too large is refused here as the shell would refuse it,
    // without copying it across.
    if (tooLarge(detail, space + 1)) {
      answer(JSON.stringify({ error: )JS" + dump(too_large_refusal()) + R"JS( }));
      return;
    }
    // The shell answers through the rejection's message (an answer text
    // always starts with "{"); anything else is WebKit's own.
    const unanswered = () => answer(JSON.stringify({ error: 'IPC call refused: the shell ended it without an answer' }));
    channel.postMessage(key + detail.slice(space + 1)).then(unanswered, (err) => {
      const text = String((err && err.message) || err);
      answer(text[0] === '{' ? text : JSON.stringify({ error: text }));
    });
  });
})();
)JS";
}
// clang-format on

namespace {

// A script for the top frame of the application's pages, at document start,
// in the named script world (none: the page's own).
void add_script(WebKitUserContentManager* content, const std::string& source, const char* world,
                const std::string& origin) {
  const std::string pattern = origin + "/*";
  const char* allow[] = {pattern.c_str(), nullptr};
  const auto frames = WEBKIT_USER_CONTENT_INJECT_TOP_FRAME;
  const auto time = WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START;
  WebKitUserScript* script = world
                                 ? webkit_user_script_new_for_world(source.c_str(), frames, time, world, allow, nullptr)
                                 : webkit_user_script_new(source.c_str(), frames, time, allow, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

}  // namespace

std::shared_ptr<Channel> attach(Window& window) {
  auto channel = std::make_shared<Channel>(window.app(), window);
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(window.web_view());
  const std::string origin = window.app().context().settings.app_origin;
  add_script(content, door_script(window.label(), window.label(), origin), nullptr, origin);
  add_script(content, bridge_script(channel->key, origin), kWorld, origin);
  // The handler exists only in the bridge's own script world: page and frame
  // scripts cannot post to it at all.
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kHandler, kWorld);
  g_signal_connect(content, (std::string("script-message-with-reply-received::") + kHandler).c_str(),
                   G_CALLBACK(on_message), &window);
  return channel;
}

void detach(Window& window) {
  if (WebKitWebView* view = window.web_view()) {
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_user_content_manager(view), &window);
  }
  // Messages still with the reader are read, then dropped: their page is gone.
  Channel& channel = *window.ipc_channel();
  if (channel.reader) g_thread_pool_free(channel.reader, FALSE, FALSE);
  channel.reader = nullptr;
}

void deliver_event(Window& window, const std::string& event, const json& payload) {
  const std::string script = "window.__ORVANE_IPC__ && window.__ORVANE_IPC__.__deliver(" + dump(event) + ", " +
                             dump(json(dump(payload))) + ");";
  webkit_web_view_evaluate_javascript(window.web_view(), script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                      nullptr);
}

}  // namespace orvane::runtime::ipc

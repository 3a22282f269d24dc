#include "runtime/ipc_message.h"

#include <glib.h>

namespace orvane::runtime::ipc {

namespace {

Decoded refused(std::string text) { return {std::nullopt, std::move(text)}; }

// Compares every byte whatever the first difference, so the time taken tells
// nothing about the key.
bool same_key(std::string_view given, std::string_view key) {
  if (key.empty() || given.size() != key.size()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < key.size(); ++i) difference |= static_cast<unsigned char>(given[i] ^ key[i]);
  return difference == 0;
}

struct ParseTrouble {
  bool too_deep = false;  // levels below kMaxNesting were dropped
};

// The JSON value of the text, or a refusal. Levels below kMaxNesting are
// dropped while parsing; every library failure (syntax, invalid UTF-8, a
// number out of range, ...) is caught.
std::optional<json> parse(std::string_view text, ParseTrouble& trouble, std::string& refusal) {
  try {
    return json::parse(text, [&trouble](int depth, json::parse_event_t event, json&) {
      const bool opens = event == json::parse_event_t::object_start || event == json::parse_event_t::array_start;
      if (opens && depth > kMaxNesting) trouble.too_deep = true;
      return !(opens && depth > kMaxNesting);
    });
  } catch (const json::parse_error& error) {
    // JSON.stringify writes a lone surrogate as a "\ud800"-style escape, which
    // is no Unicode text.
    if (std::string_view(error.what()).find("surrogate") != std::string_view::npos) {
      refusal = "IPC call refused: a text in the arguments holds a lone UTF-16 surrogate, which is not valid Unicode";
    } else {
      refusal = "IPC call refused: the message is not valid JSON text";
    }
  } catch (const json::out_of_range&) {
    refusal = "IPC call refused: a number in the arguments is out of range";
  } catch (const std::exception&) {
    refusal = "IPC call refused: the message could not be read";
  }
  return std::nullopt;
}

std::string base64_decode(const std::string& text) {
  gsize length = 0;
  guchar* decoded = g_base64_decode(text.c_str(), &length);
  std::string bytes(reinterpret_cast<char*>(decoded), length);
  g_free(decoded);
  return bytes;
}

}  // namespace

std::string too_large_refusal() {
  return "IPC call refused: the message is larger than " + std::to_string(kMaxMessageBytes >> 20) + " MiB";
}

Decoded decode_message(std::string_view text, std::string_view key) {
  if (text.size() > kMaxMessageBytes) return refused(too_large_refusal());
  if (!same_key(text.substr(0, key.size()), key)) return refused(kRefusedSender);
  text.remove_prefix(key.size());

  ParseTrouble trouble;
  std::string refusal;
  std::optional<json> request = parse(text, trouble, refusal);
  if (!request) return refused(refusal);
  if (trouble.too_deep) {
    return refused("IPC call refused: the arguments nest deeper than " + std::to_string(kMaxNesting) + " levels");
  }
  if (!request->is_object()) return refused("IPC call refused: the message is not a JSON object");
  const auto cmd = request->find("cmd");
  if (cmd == request->end() || !cmd->is_string()) return refused("IPC call refused: no command name");

  DecodedCall call{cmd->get<std::string>(), json::object(), std::nullopt};
  if (const auto args = request->find("args"); args != request->end()) call.args = std::move(*args);
  if (const auto bytes = request->find("bytes"); bytes != request->end() && bytes->is_string()) {
    call.bytes = base64_decode(bytes->get<std::string>());
  }
  return {std::move(call), {}};
}

}  // namespace orvane::runtime::ipc

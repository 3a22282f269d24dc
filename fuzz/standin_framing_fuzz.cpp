// The stand-in's request framing, as its event loop reads a request: the head
// up to the blank line, then a chunked body arriving in two pieces split at an
// input-chosen point. The two pieces must decode as the whole does. A Range
// field in the head must ask for one part inside a file of the split byte's
// size, or for none.
// Input: one byte for the split, then the request bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "byte_ranges.h"
#include "request_framing.h"

namespace {

constexpr uint64_t kMaxBody = 4096;

struct Decoded {
  standin::ChunkedDecoder::Status status;
  std::string body;
  size_t used;
};

Decoded decode(std::string_view wire, size_t split) {
  standin::ChunkedDecoder decoder(kMaxBody);
  Decoded out{};
  out.used = decoder.feed(wire.substr(0, split), out.body);
  if (decoder.status() == standin::ChunkedDecoder::Status::NeedMore)
    out.used += decoder.feed(wire.substr(out.used), out.body);
  out.status = decoder.status();
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string_view body = input;
  if (const auto end = standin::head_end(input)) {
    const standin::HeadParse parsed = standin::parse_head(input.substr(0, *end), kMaxBody);
    if (!parsed.error) {
      if (parsed.head.framing == standin::BodyFraming::Length && parsed.head.content_length > kMaxBody) std::abort();
      // The forwarded head must itself parse, with the same request.
      const std::string again = parsed.head.forwarded(parsed.head.content_length);
      const standin::HeadParse reparsed = standin::parse_head(again, kMaxBody);
      if (reparsed.error || reparsed.head.path != parsed.head.path || reparsed.head.query != parsed.head.query ||
          reparsed.head.method != parsed.head.method || reparsed.head.closes() != parsed.head.closes())
        std::abort();
      const uint64_t size = data[0];
      const standin::FilePart part = standin::requested_part(parsed.head.field("Range"), "", size);
      if (part.status == 206 && (part.length == 0 || part.offset + part.length > size)) std::abort();
      if (part.status == 200 && (part.offset != 0 || part.length != 0)) std::abort();
    }
    body = input.substr(*end);
  }
  const size_t split = data[0] % (body.size() + 1);
  const Decoded whole = decode(body, body.size());
  const Decoded pieces = decode(body, split);
  if (whole.body.size() > kMaxBody || whole.used > body.size()) std::abort();
  if (whole.status != pieces.status) std::abort();
  if (whole.status == standin::ChunkedDecoder::Status::Done && (whole.body != pieces.body || whole.used != pieces.used))
    std::abort();
  return 0;
}

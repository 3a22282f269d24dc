#pragma once
// How a request is framed on the wire: its head (request line and header
// fields up to the blank line) and where its body ends (a declared length or
// chunks). The connection loop reads a request with these before any worker
// sees it, so that a malformed or oversized request is refused at once.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace standin {

enum class BodyFraming { None, Length, Chunked };

// The longest line of a head; a longer request line is a 414, a longer field 431.
inline constexpr size_t kMaxHeadLine = 8192;

struct RequestHead {
  std::string method;
  std::string target;   // as sent, with the query
  std::string path;     // the target's path, percent-decoded: what every decision on the request reads
  std::string query;    // from the '?' on, as sent
  std::string version;  // "HTTP/1.1"
  std::vector<std::pair<std::string, std::string>> fields;  // values trimmed
  BodyFraming framing = BodyFraming::None;
  uint64_t content_length = 0;  // with BodyFraming::Length
  bool expects_continue = false;

  // The first value of a field (names compare without case), or "".
  std::string field(std::string_view name) const;
  // Whether the connection ends with this request's answer: "close" among the
  // Connection options, or HTTP/1.0 without "keep-alive" (any case).
  bool closes() const;
  // The head handed on with a body of `body_size` bytes, read whole: the
  // target with the decoded path (so the routes see the path the door
  // decided on), the framing fields replaced by one Content-Length (also 0),
  // no interim-answer request, one Connection field in the spelling the
  // library reads, no Range (ranges are the file answers' alone) and no
  // brotli offer (brotli at the library's quality costs more time than it
  // saves on these answers; gzip remains).
  std::string forwarded(uint64_t body_size) const;
};

// The end of the head (just past the blank line) in `data`, if it is complete.
std::optional<size_t> head_end(std::string_view data);

// Whether `data`, a head not yet complete, already has a line too long for
// one; the status to refuse it with (414 or 431), or 0.
int overlong_line(std::string_view data);

// Parses a complete head. Refuses (400) a line without a colon, folded lines,
// control characters (a bare CR, NUL) in a line, a malformed percent escape or
// a control character in the decoded path, differing or non-numeric lengths,
// a length together with chunks and any transfer coding but chunked; 501 for
// a method this service has no use for (TRACE, CONNECT, unknown ones); 414 /
// 431 for an overlong line; 413 for a declared length over `max_body`; 411
// for a POST, PUT or PATCH that declares no body at all.
struct HeadParse {
  RequestHead head;  // as far as it was read
  int error = 0;     // the status to refuse the request with, or 0
};
HeadParse parse_head(std::string_view text, uint64_t max_body);

// Decodes a chunked body as it arrives, appending the data to `body`; refuses
// malformed chunk lines (400) and a body passing `max_body` (413) as soon as
// the chunk that passes it is announced.
class ChunkedDecoder {
 public:
  explicit ChunkedDecoder(uint64_t max_body) : max_body_(max_body) {}
  enum class Status { NeedMore, Done, Failed };
  // Consumes from `data`; answers how many bytes were used (the rest belongs
  // to the next request once Done).
  size_t feed(std::string_view data, std::string& body);
  Status status() const { return status_; }
  int error_status() const { return error_status_; }

 private:
  enum class Step { SizeLine, Data, DataEnd, Trailer };
  bool take_size_line();
  void fail(int status);

  uint64_t max_body_;
  uint64_t total_ = 0;
  uint64_t chunk_left_ = 0;
  Step step_ = Step::SizeLine;
  std::string line_;
  size_t trailer_bytes_ = 0;
  Status status_ = Status::NeedMore;
  int error_status_ = 0;
};

}  // namespace standin

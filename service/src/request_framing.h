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

struct RequestHead {
  std::string method;
  std::string target;   // as sent, with the query
  std::string version;  // "HTTP/1.1"
  std::vector<std::pair<std::string, std::string>> fields;  // values trimmed
  BodyFraming framing = BodyFraming::None;
  uint64_t content_length = 0;  // with BodyFraming::Length
  bool expects_continue = false;

  std::string path() const { return target.substr(0, target.find('?')); }
  // The first value of a field (names compare without case), or "".
  std::string field(std::string_view name) const;
  // The head handed on with a body of `body_size` bytes, read whole: the
  // framing fields replaced by one Content-Length (also 0), no interim-answer request,
  // and no brotli offer (brotli at the library's quality costs more time than
  // it saves on these answers; gzip remains).
  std::string forwarded(uint64_t body_size) const;
};

// The end of the head (just past the blank line) in `data`, if it is complete.
std::optional<size_t> head_end(std::string_view data);

// Parses a complete head. Refuses (400) a line without a colon, folded lines,
// differing or non-numeric lengths, a length together with chunks and any
// transfer coding but chunked; 413 for a declared length over `max_body`; 411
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

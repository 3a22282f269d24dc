/*
 * Parses and checks an HTTP/1.x request head and decodes a chunked body. parse_head splits the
 * request line, decodes its path, collects the fields and then settles the body's framing,
 * answering with 0 or the status to refuse the request with. head_end and overlong_line work on
 * the raw bytes still being read: the first finds where the head ends, the second catches a line
 * grown too long before its end has arrived. RequestHead::forwarded rebuilds a head for the
 * library from the parsed one, with its path escaped again and the body's framing replaced by a
 * plain Content-Length. ChunkedDecoder is fed bytes as they arrive and keeps its step, the chunk's
 * remaining length and the partial line between calls.
 */
#include "request_framing.h"

#include <algorithm>
#include <cctype>

namespace standin {
namespace {

// A chunk-size line, extensions included, may hold this many bytes; the trailer caps all its lines
// together.
constexpr size_t kMaxChunkLine = 1024;
constexpr size_t kMaxTrailer = 8192;

// Field names compare by ASCII letter case only, so "content-length" matches "Content-Length".
bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool is_token_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) ||
         std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// Splits off the next line (without its CR LF or LF).
std::string_view next_line(std::string_view& rest) {
  // Without a LF the whole rest is the line and `rest` ends up empty, which ends the field loop in
  // parse_head.
  const size_t lf = rest.find('\n');
  std::string_view line = rest.substr(0, lf);
  rest.remove_prefix(lf == std::string_view::npos ? rest.size() : lf + 1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// A control character other than a tab: a bare CR, NUL and the like, which
// some readers take as a line end or a string end and others do not.
bool has_control(std::string_view line) {
  return std::any_of(line.begin(), line.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u < 0x20 && c != '\t') || u == 0x7f;
  });
}

bool is_known_method(std::string_view method) {
  static constexpr std::string_view kMethods[] = {"GET", "HEAD", "POST", "PUT", "PATCH", "DELETE", "OPTIONS"};
  return std::find(std::begin(kMethods), std::end(kMethods), method) != std::end(kMethods);
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The path with its percent escapes decoded; false for a malformed escape or
// a control character, sent or decoded.
bool decode_path(std::string_view raw, std::string& out) {
  out.clear();
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '%') {
      out += raw[i];
      continue;
    }
    // The escape needs two hex digits after the '%': "%4" at the end or "%zz" is refused.
    if (i + 2 >= raw.size() || hex_digit(raw[i + 1]) < 0 || hex_digit(raw[i + 2]) < 0) return false;
    out += static_cast<char>(hex_digit(raw[i + 1]) * 16 + hex_digit(raw[i + 2]));
    i += 2;
  }
  // The check runs on the decoded text, so "%00" or "%0A" is refused just as a raw control byte
  // would be.
  return !has_control(out);
}

// A decoded path as a target again: what would end or split it, or be decoded
// a second time, escaped.
std::string encode_path(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : path) {
    const auto u = static_cast<unsigned char>(c);
    // Decoded "%25" is '%' and goes out again as "%25", so "/a%2541" stays "/a%2541" rather than
    // being read later as "/aA"; a decoded '/' is left as it is.
    if (u <= 0x20 || u == 0x7f || c == '%' || c == '?' || c == '#') {
      out += '%';
      out += kHex[u >> 4];
      out += kHex[u & 15];
    } else {
      out += c;
    }
  }
  return out;
}

// The request line into `head`; 0, or the status to refuse it with.
int parse_request_line(std::string_view line, RequestHead& head) {
  if (line.size() > kMaxHeadLine) return 414;
  // With one space between each part, the first and last spaces delimit the target; a single space
  // leaves first == last and is a 400.
  const size_t first = line.find(' ');
  const size_t last = line.rfind(' ');
  if (has_control(line) || first == std::string_view::npos || first == last) return 400;
  head.method = std::string(line.substr(0, first));
  head.target = std::string(line.substr(first + 1, last - first - 1));
  head.version = std::string(line.substr(last + 1));
  // Doubled spaces end up inside the target, which is refused here too.
  if (head.method.empty() || !std::all_of(head.method.begin(), head.method.end(), is_token_char) ||
      head.target.empty() || head.target.find(' ') != std::string::npos ||
      (head.version != "HTTP/1.1" && head.version != "HTTP/1.0"))
    return 400;
  // A well-formed but unlisted method is a 501, checked only after the syntax.
  if (!is_known_method(head.method)) return 501;
  const size_t mark = head.target.find('?');
  // The query keeps its leading '?' and is not decoded, so forwarded can append it unchanged.
  head.query = mark == std::string::npos ? std::string() : head.target.substr(mark);
  return decode_path(std::string_view(head.target).substr(0, mark), head.path) ? 0 : 400;
}

// Whether a field's comma-separated options hold `option` (any case).
bool has_option(std::string_view value, std::string_view option) {
  while (!value.empty()) {
    const size_t comma = value.find(',');
    if (same_name(trim(value.substr(0, comma)), option)) return true;
    value.remove_prefix(comma == std::string_view::npos ? value.size() : comma + 1);
  }
  return false;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The offer without brotli, or nullopt when nothing else was offered.
std::optional<std::string> without_brotli(std::string_view offer) {
  std::string kept;
  while (!offer.empty()) {
    const size_t comma = offer.find(',');
    const std::string_view coding = trim(offer.substr(0, comma));
    offer.remove_prefix(comma == std::string_view::npos ? offer.size() : comma + 1);
    // Parameters are ignored when matching, so "gzip, br;q=1, deflate" becomes "gzip, deflate"; an
    // offer of "br" alone yields nullopt.
    if (coding.empty() || trim(coding.substr(0, coding.find(';'))) == "br") continue;
    kept += (kept.empty() ? "" : ", ") + std::string(coding);
  }
  if (kept.empty()) return std::nullopt;
  return kept;
}

// Applies the framing fields; 0 when they are sound.
int read_framing(RequestHead& head, uint64_t max_body) {
  std::optional<std::string> length;
  std::string codings;
  for (const auto& [name, value] : head.fields) {
    if (same_name(name, "Content-Length")) {
      // Only bare digits are taken, so "+5", "5 " or "-1" are all 400.
      if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos) return 400;
      // Repeated Content-Length fields must match as text: "10" and "010" conflict.
      if (length && *length != value) return 400;
      length = value;
    } else if (same_name(name, "Transfer-Encoding")) {
      // Transfer-Encoding values from every such field are joined, so codings split over two
      // fields are judged together.
      codings += (codings.empty() ? "" : ",") + lower(value);
    } else if (same_name(name, "Expect")) {
      if (lower(value) == "100-continue") head.expects_continue = true;
    }
  }
  if (!codings.empty()) {
    // Only the single coding "chunked" is taken; "gzip, chunked", or any coding beside a
    // Content-Length, is a 400.
    if (length || trim(codings) != "chunked") return 400;
    head.framing = BodyFraming::Chunked;
    return 0;
  }
  if (length) {
    // Leading zeros are stripped before counting digits; all zeros leave an empty string, i.e.
    // length 0.
    const std::string digits = length->substr(std::min(length->find_first_not_of('0'), length->size()));
    // Nineteen digits stay below 2^64, so stoull cannot overflow.
    if (digits.size() > 19) return 413;  // past any length this service takes, and past 64 bits
    head.content_length = digits.empty() ? 0 : std::stoull(digits);
    if (head.content_length > max_body) return 413;
    // A length of 0 means no body is read at all.
    head.framing = head.content_length > 0 ? BodyFraming::Length : BodyFraming::None;
    return 0;
  }
  // A body-carrying method with neither framing field cannot be read, hence 411; other methods
  // simply have no body.
  const bool needs_body = head.method == "POST" || head.method == "PUT" || head.method == "PATCH";
  return needs_body ? 411 : 0;
}

}  // namespace

// The first field of that name wins; an absent field gives an empty string.
std::string RequestHead::field(std::string_view name) const {
  for (const auto& [n, v] : fields)
    if (same_name(n, name)) return v;
  return {};
}

bool RequestHead::closes() const {
  bool close = false, keep_alive = false;
  for (const auto& [name, value] : fields) {
    if (!same_name(name, "Connection")) continue;
    close = close || has_option(value, "close");
    keep_alive = keep_alive || has_option(value, "keep-alive");
  }
  // HTTP/1.1 stays open unless told to close; HTTP/1.0 closes unless it asks for keep-alive, and
  // close wins over both.
  return close || (version == "HTTP/1.0" && !keep_alive);
}

std::string RequestHead::forwarded(uint64_t body_size) const {
  std::string out = method + " " + encode_path(path) + query + " " + version + "\r\n";
  for (const auto& [name, value] : fields) {
    // The framing, expectation and connection fields, Range and If-Range are dropped and replaced
    // below, so the library sees one fully read body of `body_size` bytes.
    if (same_name(name, "Content-Length") || same_name(name, "Transfer-Encoding") || same_name(name, "Expect") ||
        same_name(name, "Connection") || same_name(name, "Range") || same_name(name, "If-Range"))
      continue;
    if (same_name(name, "Accept-Encoding")) {
      if (const auto kept = without_brotli(value)) out += name + ": " + *kept + "\r\n";
      continue;
    }
    out += name + ": " + value + "\r\n";
  }
  // A 1.0 client asking to stay open gets that stated explicitly, since 1.0 otherwise means close.
  if (closes()) out += "Connection: close\r\n";
  else if (version == "HTTP/1.0") out += "Connection: Keep-Alive\r\n";
  return out + "Content-Length: " + std::to_string(body_size) + "\r\n\r\n";
}

std::optional<size_t> head_end(std::string_view data) {
  for (size_t lf = data.find('\n'); lf != std::string_view::npos; lf = data.find('\n', lf + 1)) {
    // A blank line ends the head, ended by LF or CR LF; for "GET / HTTP/1.1\r\n\r\n" the LF at 15
    // is followed by CR LF, giving 18, the size of the whole head.
    if (lf + 1 < data.size() && data[lf + 1] == '\n') return lf + 2;
    if (lf + 2 < data.size() && data[lf + 1] == '\r' && data[lf + 2] == '\n') return lf + 3;
  }
  return std::nullopt;
}

int overlong_line(std::string_view data) {
  const size_t lf = data.rfind('\n');
  // No LF yet means the request line itself is still arriving, so its excess is 414; the +2 leaves
  // room for its CR LF.
  if (lf == std::string_view::npos) return data.size() > kMaxHeadLine + 2 ? 414 : 0;
  // Otherwise the unfinished text after the last LF is a field line, and its excess is 431; the +1
  // allows its CR.
  return data.size() - lf - 1 > kMaxHeadLine + 1 ? 431 : 0;
}

HeadParse parse_head(std::string_view text, uint64_t max_body) {
  // Blank lines before a request are allowed (a client's stray CR LF after a body).
  while (!text.empty() && (text.front() == '\r' || text.front() == '\n')) text.remove_prefix(1);
  HeadParse out;
  RequestHead& head = out.head;
  // A bad request line returns an empty head with the status.
  if (const int status = parse_request_line(next_line(text), head)) return {{}, status};
  for (std::string_view line = next_line(text); !line.empty(); line = next_line(text)) {
    if (line.size() > kMaxHeadLine) {
      out.error = 431;
      return out;
    }
    if (has_control(line)) {
      out.error = 400;
      return out;
    }
    const size_t colon = line.find(':');
    const std::string_view name = line.substr(0, colon == std::string_view::npos ? 0 : colon);
    // A line without a colon yields an empty name, and a folded line starting with a space or tab
    // has a non-token name, so both are 400.
    if (name.empty() || !std::all_of(name.begin(), name.end(), is_token_char)) {  // also folded lines
      out.error = 400;
      return out;
    }
    head.fields.emplace_back(std::string(name), std::string(trim(line.substr(colon + 1))));
  }
  // Framing is checked only after every field is read, since Content-Length and Transfer-Encoding
  // may come in any order.
  out.error = read_framing(head, max_body);
  return out;
}

void ChunkedDecoder::fail(int status) {
  status_ = Status::Failed;
  error_status_ = status;
}

bool ChunkedDecoder::take_size_line() {
  std::string_view line = line_;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const std::string_view size = trim(line.substr(0, line.find(';')));
  // Extensions after ';' are ignored; at most 16 hex digits keep the size within 64 bits.
  if (size.empty() || size.size() > 16 || size.find_first_not_of("0123456789abcdefABCDEF") != std::string_view::npos) {
    fail(400);
    return false;
  }
  chunk_left_ = std::stoull(std::string(size), nullptr, 16);
  // Comparing against what is left of the limit, rather than adding first, cannot overflow while
  // total_ stays at most max_body_.
  if (chunk_left_ > max_body_ - total_) {
    fail(413);
    return false;
  }
  total_ += chunk_left_;
  line_.clear();
  // A zero-size chunk ends the data; only the trailer remains.
  step_ = chunk_left_ == 0 ? Step::Trailer : Step::Data;
  return true;
}

size_t ChunkedDecoder::feed(std::string_view data, std::string& body) {
  size_t used = 0;
  // Feeding stops at Done or Failed, and the count returned tells the caller which bytes belong to
  // a following request.
  while (used < data.size() && status_ == Status::NeedMore) {
    const char c = data[used];
    switch (step_) {
      case Step::Data: {
        // A chunk's data is copied in as large a piece as the input holds, not byte by byte.
        const size_t n = static_cast<size_t>(std::min<uint64_t>(chunk_left_, data.size() - used));
        body.append(data.substr(used, n));
        used += n;
        chunk_left_ -= n;
        if (chunk_left_ == 0) step_ = Step::DataEnd;
        continue;
      }
      case Step::DataEnd:
        ++used;
        // After the data only LF or CR LF may follow; line_ records a seen CR, so "\r\r" or any
        // other byte is a 400.
        if (c == '\n') step_ = Step::SizeLine;
        else if (c != '\r' || line_.size() > 0) fail(400);
        else line_ = "\r";  // the CR of the chunk's closing CR LF
        if (step_ == Step::SizeLine) line_.clear();
        continue;
      case Step::SizeLine:
        ++used;
        if (c != '\n') {
          line_ += c;
          // The line limit is checked as bytes arrive, so an endless size line fails without
          // waiting for its LF.
          if (line_.size() > kMaxChunkLine) fail(400);
        } else {
          take_size_line();
        }
        continue;
      case Step::Trailer:
        ++used;
        // The trailer is counted across all its lines and its fields are not kept.
        if (++trailer_bytes_ > kMaxTrailer) {
          fail(400);
        } else if (c != '\n') {
          line_ += c;
        } else {
          // A LF ending an empty line, or one holding only CR, is the blank line that finishes the
          // body.
          const bool blank = line_.empty() || line_ == "\r";
          line_.clear();
          if (blank) status_ = Status::Done;
        }
        continue;
    }
  }
  return used;
}

}  // namespace standin

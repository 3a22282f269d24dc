// The stand-in's multipart uploads: the HTTP server library parses the raw
// request (its server side, as the stand-in runs it), the service's own form
// reader takes the audio file and the text parts, and the text parts go
// through the service's body reader, as the sound upload reads them.
// Input: the boundary on the first line, the request body after it.
#include <httplib.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "errors.h"
#include "sound_upload.h"
#include "standin_body.h"

namespace {

// One request held in memory; answers are discarded.
class MemoryStream : public httplib::Stream {
 public:
  explicit MemoryStream(std::string request) : request_(std::move(request)) {}
  bool is_readable() const override { return true; }
  bool is_writable() const override { return true; }
  ssize_t read(char* ptr, size_t size) override {
    const size_t n = std::min(size, request_.size() - offset_);
    request_.copy(ptr, n, offset_);
    offset_ += n;
    return static_cast<ssize_t>(n);
  }
  ssize_t write(const char*, size_t size) override { return static_cast<ssize_t>(size); }
  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    ip = "127.0.0.1";
    port = 1;
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    ip = "127.0.0.1";
    port = 2;
  }
  socket_t socket() const override { return INVALID_SOCKET; }

 private:
  std::string request_;
  size_t offset_ = 0;
};

// The service's own errors become answers; anything else escapes and ends the run.
template <typename Read>
void only_service_errors(Read read) {
  try {
    read();
  } catch (const standin::ValidationError&) {
  } catch (const standin::ApiError&) {
  }
}

class UploadServer : public httplib::Server {
 public:
  UploadServer() {
    Post("/upload", [](const httplib::Request& req, httplib::Response&) {
      only_service_errors([&] { (void)standin::read_audio(req); });
      only_service_errors([&] { read_like_a_handler(standin::form_fields(req)); });
    });
  }
  bool handle(const std::string& request) {
    MemoryStream stream(request);
    bool closed = false;
    return process_request(stream, true, closed, [](httplib::Request&) {});
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static UploadServer server;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t line_end = input.find('\n');
  if (line_end == std::string::npos) return 0;
  const std::string boundary = input.substr(0, line_end);
  const std::string body = input.substr(line_end + 1);
  server.handle("POST /upload HTTP/1.1\r\nHost: localhost\r\nContent-Type: multipart/form-data; boundary=" + boundary +
                "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
  return 0;
}

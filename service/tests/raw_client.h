#pragma once
// A client connection that sends bytes as they stand (what no HTTP client
// library would send) and reads answers as they come.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace standin_test {

class RawClient {
 public:
  // `receive_buffer`: the socket's receive buffer (0: the system's), which
  // bounds how far the server's sending can run ahead of this client's reading.
  explicit RawClient(int port, int receive_buffer = 0) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
    if (receive_buffer > 0) setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  }
  ~RawClient() { close(fd_); }
  bool connected() const { return connected_; }

  bool send_text(const std::string& text) {
    return ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
  }
  bool answer_waiting() {
    pollfd p{fd_, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
  }

  struct Answer {
    int status = 0;
    std::string head;
    std::string body;
  };
  // Reads one answer (its head and Content-Length bytes of body), interim ones too.
  Answer read_answer() {
    Answer a;
    size_t end;
    while ((end = pending_.find("\r\n\r\n")) == std::string::npos)
      if (!fill()) return a;
    a.head = pending_.substr(0, end + 4);
    pending_.erase(0, end + 4);
    if (a.head.size() >= 12) a.status = std::stoi(a.head.substr(9, 3));
    const auto at = a.head.find("Content-Length: ");
    const size_t length = at == std::string::npos ? 0 : std::stoul(a.head.substr(at + 16));
    while (pending_.size() < length)
      if (!fill()) return a;
    a.body = pending_.substr(0, length);
    pending_.erase(0, length);
    return a;
  }
  // Reads what has arrived, up to `most` bytes, waiting for the first of
  // them; empty once the connection has ended.
  std::string read_some(size_t most) {
    if (pending_.empty()) {
      std::string buf(most, '\0');
      const ssize_t n = recv(fd_, buf.data(), most, 0);
      eof_ = n == 0;
      buf.resize(n > 0 ? static_cast<size_t>(n) : 0);
      return buf;
    }
    std::string out = pending_.substr(0, most);
    pending_.erase(0, out.size());
    return out;
  }
  // True once the server has closed its side (after what it still had to say).
  bool closed_by_server() {
    while (fill()) {
    }
    return eof_;
  }

 private:
  bool fill() {
    char buf[8192];
    const ssize_t n = recv(fd_, buf, sizeof buf, 0);
    if (n <= 0) {
      eof_ = n == 0;
      return false;
    }
    pending_.append(buf, static_cast<size_t>(n));
    return true;
  }

  int fd_;
  bool connected_ = false;
  bool eof_ = false;
  std::string pending_;
};

}  // namespace standin_test

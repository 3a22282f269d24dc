"""A loopback HTTP server for the HTTP bridge's native test and benchmark: it
counts the connections it holds open, answers /api/big with 8 MiB, never
answers /api/hang, and holds /api/proceed/<name> until the test releases it."""
import http.server
import os
import threading

BIG = 8 << 20
PIECE = 64 << 10


class ExchangeServer:
    def __init__(self):
        self.open = 0
        self.lock = threading.Lock()
        self.gates = {}
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.0"  # one request per connection

            def log_message(self, *args):
                pass

            def handle(self):
                with server.lock:
                    server.open += 1
                try:
                    super().handle()
                except OSError:
                    pass  # the shell closed the connection
                finally:
                    with server.lock:
                        server.open -= 1

            def do_GET(self):
                if self.path == "/api/big":
                    self.head(BIG)
                    for _ in range(BIG // PIECE):
                        self.wfile.write(b"x" * PIECE)
                elif self.path == "/api/hang":
                    self.rfile.read(1)  # returns when the shell closes the connection
                elif self.path.startswith("/api/proceed/"):
                    server.gate(self.path.rsplit("/", 1)[1]).wait()
                    self.head(2)
                    self.wfile.write(b"go")
                else:
                    self.head(5)
                    self.wfile.write(b"hello")

            def head(self, length):
                self.send_response(200)
                self.send_header("Content-Type", "application/octet-stream")
                self.send_header("Content-Length", str(length))
                self.end_headers()

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.httpd.daemon_threads = True
        self.httpd.request_queue_size = 1024
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    @property
    def base(self):
        return "http://127.0.0.1:%d" % self.httpd.server_address[1]

    def gate(self, name):
        with self.lock:
            return self.gates.setdefault(name, threading.Event())

    def release(self, name):
        self.gate(name).set()

    def open_connections(self):
        with self.lock:
            return self.open

    def close(self):
        for gate in list(self.gates.values()):
            gate.set()
        self.httpd.shutdown()
        self.httpd.server_close()


def process_figures(pid):
    """Threads, open descriptors and resident memory (KiB) of a process."""
    figures = {"fds": len(os.listdir("/proc/%d/fd" % pid))}
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            key, _, value = line.partition(":")
            if key == "Threads":
                figures["threads"] = int(value)
            elif key == "VmRSS":
                figures["rss_kib"] = int(value.split()[0])
    return figures

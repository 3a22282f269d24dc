"""Drives the shell binary under an X server for the native end-to-end tests."""
import ctypes
import http.server
import json
import os
import queue
import subprocess
import tempfile
import threading
import time
import urllib.parse

REPORT = "ORVANE-TEST "
# How long a wait for the shell lasts before the test calls it a hang. Waits end as
# soon as what they wait for happens; this limit only ends a test that would never
# finish, and is many times what any step takes on the busiest machine the suite runs on.
HANG_S = 600


class Shell:
    """One running shell process with its own data folders; reads its stdout."""

    def __init__(self, binary, script=None, extra_env=None, home=None):
        self.home = home or tempfile.TemporaryDirectory(prefix="orvane-native-", ignore_cleanup_errors=True)
        self.owns_home = home is None
        env = dict(os.environ)
        env.update({
            "HOME": self.home.name,
            "XDG_DATA_HOME": os.path.join(self.home.name, "data"),
            "XDG_CACHE_HOME": os.path.join(self.home.name, "cache"),
            "XDG_CONFIG_HOME": os.path.join(self.home.name, "config"),
            "NO_AT_BRIDGE": "1",
        })
        if script:
            env["ORVANE_TEST_SCRIPT"] = script
        env.update(extra_env or {})
        self.proc = subprocess.Popen([binary], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.lines = queue.Queue()
        self.stderr = []
        threading.Thread(target=self._pump, args=(self.proc.stdout, self.lines.put), daemon=True).start()
        # WebKit writes the page's console to stderr.
        threading.Thread(target=self._pump, args=(self.proc.stderr, self._stderr_line), daemon=True).start()

    def _stderr_line(self, line):
        self.stderr.append(line)
        self.lines.put(line)

    @staticmethod
    def _pump(stream, sink):
        for line in stream:
            sink(line.rstrip("\n"))

    @property
    def data_dir(self):
        return os.path.join(self.home.name, "data", "com.novaquill.orvane")

    def report(self, timeout=HANG_S, where=None):
        """The next test report (a JSON object the page logged) matching where."""
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                raise AssertionError("no test report in time; stderr:\n" + "\n".join(self.stderr[-30:]))
            try:
                line = self.lines.get(timeout=left)
            except queue.Empty:
                continue
            at = line.find(REPORT)
            if at < 0:
                continue
            value = json.loads(line[at + len(REPORT):])
            if where is None or where(value):
                return value

    def wait_exit(self, timeout=HANG_S):
        return self.proc.wait(timeout=timeout)

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        if self.owns_home:
            self.home.cleanup()


def wait_until(condition, what, timeout=HANG_S):
    """The first true answer of condition(), asked every 50 ms until it comes."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("no %s in time" % what)
        time.sleep(0.05)


def x(*args):
    return subprocess.run(list(args), check=True, capture_output=True, text=True).stdout


def find_window(name, timeout=HANG_S):
    """The X window id of the first window with this exact title."""
    def found():
        return subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % name],
                              capture_output=True, text=True).stdout.split()
    return int(wait_until(found, "window named %r" % name, timeout)[0])


def geometry(window):
    info = x("xwininfo", "-id", str(window))
    values = {}
    for line in info.splitlines():
        key, _, value = line.strip().partition(":")
        values[key] = value.strip()
    return int(values["Width"]), int(values["Height"])


def close_window(window):
    """Asks the window to close as a window manager would (WM_DELETE_WINDOW)."""
    xlib = ctypes.cdll.LoadLibrary("libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    xlib.XFlush.argtypes = [ctypes.c_void_p]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

    class Event(ctypes.Union):
        _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

    display = xlib.XOpenDisplay(None)
    event = Event()
    event.xclient.type = 33  # ClientMessage
    event.xclient.window = window
    event.xclient.message_type = xlib.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.data[0] = xlib.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    xlib.XSendEvent(display, window, 0, 0, ctypes.byref(event))
    xlib.XFlush(display)
    xlib.XCloseDisplay(display)


def install_fake_browser(home):
    """The user's default http and https handler: a script that notes each URL it gets."""
    opened = os.path.join(home, "opened.txt")
    apps = os.path.join(home, "data", "applications")
    os.makedirs(apps)
    os.makedirs(os.path.join(home, "config"), exist_ok=True)
    with open(os.path.join(apps, "orvane-test-browser.desktop"), "w") as f:
        f.write("[Desktop Entry]\nType=Application\nName=Test browser\n"
                "Exec=/bin/sh -c 'echo \"$1\" >> %s' sh %%u\n"
                "MimeType=x-scheme-handler/http;x-scheme-handler/https;\n" % opened)
    with open(os.path.join(home, "config", "mimeapps.list"), "w") as f:
        f.write("[Default Applications]\nx-scheme-handler/https=orvane-test-browser.desktop\n"
                "x-scheme-handler/http=orvane-test-browser.desktop\n")
    return opened


def lines_of(path):
    return open(path).read().split() if os.path.exists(path) else []


class Handshake:
    """Lets a probe that holds still at a stop go on once the test has what it needed
    there (a capture of the window): the probe reports the stop, then asks this
    loopback server, at ORVANE_DRIVER + "/released/<stop>", until the test released it.
    Give the probe its address as the page global ORVANE_DRIVER."""

    def __init__(self):
        released = self.released = set()

        class Handler(http.server.BaseHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def do_GET(self):
                stop = urllib.parse.unquote(self.path.rpartition("/released/")[2])
                body = b"go" if stop in released else b"wait"
                self.send_response(200)
                self.send_header("Content-Type", "text/plain")
                self.send_header("Access-Control-Allow-Origin", "*")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.url = "http://127.0.0.1:%d" % self.server.server_address[1]

    def release(self, stop):
        """The probe holding at this stop goes on."""
        self.released.add(stop)

    def close(self):
        self.server.shutdown()
        self.server.server_close()


def probe_script(folder, probe, page_globals):
    """A copy of the probe script in folder that first sets the given window globals (in order),
    then the helpers the probes share (probe_kit.js)."""
    here = os.path.dirname(__file__)
    sources = []
    for name in ("probe_kit.js", probe):
        with open(os.path.join(here, name), encoding="utf-8") as f:
            sources.append(f.read())
    path = os.path.join(folder, probe)
    with open(path, "w", encoding="utf-8") as f:
        f.write("".join("window.%s = %s;\n" % (name, json.dumps(value)) for name, value in page_globals.items()))
        f.write("\n".join(sources))
    return path


class WindowImage:
    """The pixels of an X window as the X server holds them, alpha included
    (a transparent window has a 32-bit visual)."""

    def __init__(self, window):
        xlib = ctypes.cdll.LoadLibrary("libX11.so.6")

        class Attributes(ctypes.Structure):
            _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                        ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("rest", ctypes.c_char * 256)]

        class XImage(ctypes.Structure):
            _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                        ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
                        ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                        ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                        ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]

        xlib.XOpenDisplay.restype = ctypes.c_void_p
        xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        xlib.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(Attributes)]
        xlib.XGetImage.restype = ctypes.POINTER(XImage)
        xlib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                   ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        display = xlib.XOpenDisplay(None)
        try:
            attributes = Attributes()
            xlib.XGetWindowAttributes(display, window, ctypes.byref(attributes))
            self.width, self.height, self.depth = attributes.width, attributes.height, attributes.depth
            image = xlib.XGetImage(display, window, 0, 0, self.width, self.height, 0xFFFFFFFF, 2)  # ZPixmap
            assert image, "cannot read the pixels of window %d" % window
            self.stride = image.contents.bytes_per_line
            size = self.stride * self.height
            self.data = bytes(ctypes.cast(image.contents.data, ctypes.POINTER(ctypes.c_ubyte * size)).contents)
        finally:
            xlib.XCloseDisplay(display)

    def pixel(self, x, y):
        """(red, green, blue, alpha); alpha is 255 on windows without an alpha channel."""
        b, g, r, a = self.data[y * self.stride + x * 4: y * self.stride + x * 4 + 4]
        return r, g, b, a if self.depth == 32 else 255

    def colours(self, left, top, width, height):
        """How many different colours the box holds."""
        return len({self.pixel(x, y) for y in range(max(top, 0), min(top + height, self.height))
                    for x in range(max(left, 0), min(left + width, self.width))})

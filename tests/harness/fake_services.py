#!/usr/bin/env python3
"""Loopback fakes of the two services the installer reports to: the
statistics service (POST /TvlApi/Stat/Statistics.php) and the promotion
service (GET /post.asp?key=...). Every request is recorded (method, path,
header lines, body) and decoded the way the services read it: the statistics
document deciphered with the statistics key the test gives (Base64 twice, then
RC4), the promotion key turned back into its query. Each service answers as
the test says: a body such as "Error" or "OK", or HOLD (keep the connection
open without a word for hold_seconds, then drop it), or one of the other
misbehaviours below (TRICKLE, ENDLESS, RESET, MALFORMED, MANY_HEADERS,
redirect_to(...)). A port of None leaves that service down (connections are
refused).

    settings = BuildSettings.from_cache(build_dir)
    with FakeServices(settings.stat_port, settings.promo_port, stat_key=settings.stat_key) as fake:
        fake.answer = "Error"
        ... run the installer ...
        post = fake.wait_for(lambda r: r.service == "statistics", timeout=60)
        post.document_fields   # [("Mac", b"02:..."), ("Screensize", b"1280:1024"), ...]

The helpers below it (rc4, decipher_statistics, decipher_hex, unpack_packed_data)
read what the installer writes, independently of the program's own code.
"""

import base64
import errno
import http.server
import re
import socket
import socketserver
import struct
import threading
import time
import urllib.parse
import zlib

from lifetime import StartStop

STATISTICS_PATH = "/TvlApi/Stat/Statistics.php"
PROMOTION_PATH = "/post.asp"
HOLD = "<hold>"
# Misbehaving answers, each to a request the service has read and recorded in full.
TRICKLE = "<trickle>"            # an "Error" answer, status line and all, one byte a second
ENDLESS = "<endless>"            # a body without length that never ends
RESET = "<reset>"                # a body cut off by a connection reset, far short of its length
MALFORMED = "<malformed>"        # a status line that is not one, then "Error"
MANY_HEADERS = "<many-headers>"  # 10 000 header lines before an "Error" body
MANY_HEADER_LINES = 10_000
REDIRECT_BODY = b"Moved"


def redirect_to(location):
    """An answer that sends the client elsewhere: a 302 to location with a short body of its own."""
    return ("<redirect>", location)
PACKED_DATA_TAG = 0x033E0F0D
DOCUMENT_PATTERN = re.compile(
    rb"\[Token\]<Mac>(?P<Mac>.*?)</Mac><Screensize>(?P<Screensize>.*?)</Screensize>"
    rb"<Type>(?P<Type>.*?)</Type><Prname>(?P<Prname>.*?)</Prname><Os>(?P<Os>.*?)</Os>"
    rb"<Version>(?P<Version>.*?)</Version>", re.S)
DOCUMENT_TAGS = ("Mac", "Screensize", "Type", "Prname", "Os", "Version")
MAX_BODY_BYTES = 1 << 20


# -- the services' side of the ciphers -------------------------------------
def rc4(data, key):
    """RC4 (ARC4); an empty key leaves the permutation as it is, as the installer's cipher does."""
    s = list(range(256))
    if key:
        j = 0
        for i in range(256):
            j = (j + s[i] + key[i % len(key)]) % 256
            s[i], s[j] = s[j], s[i]
    i = j = 0
    out = bytearray()
    for byte in data:
        i = (i + 1) % 256
        j = (j + s[i]) % 256
        s[i], s[j] = s[j], s[i]
        out.append(byte ^ s[(s[i] + s[j]) % 256])
    return bytes(out)


def statistics_rc4_key(stat_key):
    """The RC4 key behind the Base64 statistics-key setting, up to its first zero byte as a text ends."""
    return base64.b64decode(stat_key, validate=True).split(b"\0")[0]


def decipher_statistics(data, stat_key):
    """The document behind the form field "data" (strict Base64 twice, then RC4). Raises ValueError when the
    field is not what the installer sends (for instance percent-encoded)."""
    once = base64.b64decode(data, validate=True)
    return rc4(base64.b64decode(once, validate=True), statistics_rc4_key(stat_key))


def decipher_hex(text, key):
    """The plain bytes of an upper-case hex text enciphered with RC4 under key (a str or bytes)."""
    if isinstance(text, bytes):
        text = text.decode("ascii")
    if text != text.upper():
        raise ValueError("hex digits are upper case")
    return rc4(bytes.fromhex(text), key.encode("latin-1") if isinstance(key, str) else key)


def decode_promotion_key(key):
    """The query text behind the "key" parameter: its percent escapes undone, then strict Base64."""
    return base64.b64decode(urllib.parse.unquote_to_bytes(key), validate=True)


def unpack_packed_data(data):
    """The bytes inside a PackedData block (tag, length, zlib stream). Raises ValueError on anything else."""
    if len(data) < 8:
        raise ValueError("shorter than the PackedData header")
    tag, length = struct.unpack_from("<II", data, 0)
    if tag != PACKED_DATA_TAG:
        raise ValueError(f"tag {tag:#010x} is not PackedData")
    plain = zlib.decompress(data[8:]) if length else b""
    if len(plain) != length:
        raise ValueError(f"header says {length} bytes, stream gives {len(plain)}")
    return plain


def _pairs(text):
    """name=value pairs split at "&" and the first "=", in order, nothing decoded."""
    pairs = []
    for part in text.split(b"&"):
        name, _, value = part.partition(b"=")
        pairs.append((name.decode("latin-1"), value.decode("latin-1")))
    return pairs


# -- build settings ----------------------------------------------------------
# A build whose report hosts are names (the release reports to the vendor's hosts) is tested with those names
# resolving to these loopback addresses, one a service, so that both fakes can listen on the port the build
# uses (80 for a name without one) side by side.
LOOPBACK_FOR_STATISTICS = "127.84.86.1"
LOOPBACK_FOR_PROMOTION = "127.84.86.2"


def _is_ipv4(text):
    try:
        socket.inet_aton(text)
    except OSError:
        return False
    return text.count(".") == 3


def loopback_address(name, named_address):
    """Where a report host reaches in a test run: an address as it is, a name named_address."""
    return name if _is_ipv4(name) else named_address


class BuildSettings:
    """The report settings a build was configured with, read from its CMakeCache.txt."""

    def __init__(self, values):
        self.values = values
        self.stat_host = values["TVL_STAT_HOST"]
        self.promo_host = values["TVL_PROMO_HOST"]
        self.stat_key = values["TVL_STAT_KEY"]
        self.hex_key = values["TVL_HEX_KEY"]
        self.referer = values["TVL_STAT_REFERER"]

    @classmethod
    def from_cache(cls, build_dir_or_cache):
        path = build_dir_or_cache
        if not path.endswith("CMakeCache.txt"):
            path = path.rstrip("/") + "/CMakeCache.txt"
        values = {}
        with open(path, encoding="utf-8", errors="surrogateescape") as f:
            for line in f:
                match = re.match(r"^(TVL_[A-Z_]+):[A-Z]+=(.*)$", line.rstrip("\r\n"))
                if match:
                    values[match.group(1)] = match.group(2)
        return cls(values)

    @staticmethod
    def _port(host):
        _, sep, port = host.rpartition(":")
        return int(port) if sep else 80

    @staticmethod
    def _name(host):
        name, sep, _ = host.rpartition(":")
        return name if sep else host

    @property
    def stat_name(self):
        return self._name(self.stat_host)

    @property
    def promo_name(self):
        return self._name(self.promo_host)

    @property
    def stat_address(self):
        """The loopback address the statistics host reaches in a test run (see report_hosts)."""
        return loopback_address(self.stat_name, LOOPBACK_FOR_STATISTICS)

    @property
    def promo_address(self):
        return loopback_address(self.promo_name, LOOPBACK_FOR_PROMOTION)

    def named_hosts(self):
        """{host name: loopback address} for each report host that is a name rather than an address."""
        names = {}
        for name, address in ((self.stat_name, self.stat_address), (self.promo_name, self.promo_address)):
            if not _is_ipv4(name):
                names[name] = address
        return names

    @property
    def stat_port(self):
        return self._port(self.stat_host)

    @property
    def promo_port(self):
        return self._port(self.promo_host)


# -- what arrived --------------------------------------------------------------
class RecordedRequest:
    """One request as it reached a fake service, with what that service would make of it."""

    def __init__(self, service, method, target, header_lines, body, stat_key):
        self.service = service
        self.method = method
        self.target = target
        self.path, _, query = target.partition("?")
        self.query_string = query
        self.header_lines = header_lines  # [(name, value)] in the order they arrived
        self.body = body
        self.arrived = time.monotonic()
        self.decode_error = None
        self.form = None             # [(name, value)] of a statistics body, in order
        self.document = None         # the deciphered statistics document (bytes)
        self.document_fields = None  # [(tag, value bytes)] when the document has the expected shape
        self.key = None              # the raw "key" parameter of a promotion request
        self.query = None            # the decoded promotion query (bytes)
        self.query_fields = None     # [(name, value)] of that query, in order
        try:
            if service == "statistics":
                self._decode_statistics(stat_key)
            elif service == "promotion":
                self._decode_promotion()
        except (ValueError, KeyError, TypeError) as e:
            self.decode_error = f"{type(e).__name__}: {e}"

    def headers(self, name):
        """Values of every header called name (any case), in order."""
        return [value for key, value in self.header_lines if key.lower() == name.lower()]

    def _decode_statistics(self, stat_key):
        self.form = _pairs(self.body)
        if stat_key is None:
            return
        data = dict(self.form)["data"]
        self.document = decipher_statistics(data, stat_key)
        match = DOCUMENT_PATTERN.fullmatch(self.document)
        if match:
            self.document_fields = [(tag, match.group(tag)) for tag in DOCUMENT_TAGS]

    def _decode_promotion(self):
        params = _pairs(self.query_string.encode("latin-1"))
        if [name for name, _ in params] != ["key"]:
            raise ValueError(f"expected only a key parameter, got {self.query_string!r}")
        self.key = params[0][1]
        self.query = decode_promotion_key(self.key)
        self.query_fields = _pairs(self.query)

    def __repr__(self):
        return f"<{self.service} {self.method} {self.target[:80]!r} body={len(self.body)}B>"


# -- serving -------------------------------------------------------------------
class _Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    block_on_close = False
    allow_reuse_address = True

    def __init__(self, fake, service, port, host="127.0.0.1"):
        self.fake = fake
        self.service = service
        super().__init__((host, port), _Handler)


class _Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    timeout = 30

    def log_message(self, *args):
        pass

    def _serve(self):
        fake = self.server.fake
        length = self.headers.get("Content-Length", "0")
        length = min(int(length), MAX_BODY_BYTES) if length.isdigit() else 0
        body = self.rfile.read(length) if length else b""
        path = self.path.partition("?")[0]
        service = self.server.service
        expected = STATISTICS_PATH if service == "statistics" else PROMOTION_PATH
        if path != expected:
            service = "unknown"
        recorded = RecordedRequest(service, self.command, self.path, list(self.headers.items()), body, fake.stat_key)
        fake._record(recorded)
        answer = fake.answer_for(self.server.service)
        self.close_connection = True
        if answer == HOLD:
            fake._stopping.wait(fake.hold_seconds)
            return
        if isinstance(answer, tuple) or answer in _MISBEHAVIOURS:
            try:
                _misbehave(self, fake, answer)
            except OSError:
                pass  # the client gave up, which is what these answers are for
            return
        payload = answer.encode("latin-1") if isinstance(answer, str) else bytes(answer)
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(payload)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(payload)
        self.close_connection = True

    do_GET = _serve
    do_POST = _serve
    do_PUT = _serve
    do_HEAD = _serve


def _raw(handler, data):
    handler.wfile.write(data)
    handler.wfile.flush()


def _misbehave(handler, fake, answer):
    """Writes one of the misbehaving answers on the handler's connection, bounded by the fake's stop."""
    if isinstance(answer, tuple):
        _, location = answer
        _raw(handler, b"HTTP/1.1 302 Found\r\nLocation: " + location.encode("latin-1") +
             b"\r\nContent-Length: %d\r\nConnection: close\r\n\r\n" % len(REDIRECT_BODY) + REDIRECT_BODY)
    elif answer == TRICKLE:
        for byte in b"HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nError":
            _raw(handler, bytes([byte]))
            if fake._stopping.wait(1):
                return
    elif answer == ENDLESS:
        _raw(handler, b"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n")
        chunk = b"Error" * 13107
        while not fake._stopping.is_set():
            _raw(handler, chunk)
    elif answer == RESET:
        _raw(handler, b"HTTP/1.1 200 OK\r\nContent-Length: 100000\r\nConnection: close\r\n\r\n" + b"E" * 1000)
        # A zero linger turns the close into a reset.
        handler.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        handler.connection.close()
    elif answer == MALFORMED:
        _raw(handler, b"HTTP/1.1 2OO \x01\xff not a status\r\nContent-Length: 5\r\n\r\nError")
    elif answer == MANY_HEADERS:
        head = [b"HTTP/1.1 200 OK"]
        head += [b"X-Filler-%05d: %s" % (i, b"v" * 24) for i in range(MANY_HEADER_LINES)]
        head += [b"Content-Length: 5", b"Connection: close"]
        _raw(handler, b"\r\n".join(head) + b"\r\n\r\nError")


_MISBEHAVIOURS = (TRICKLE, ENDLESS, RESET, MALFORMED, MANY_HEADERS)


class FakeServices(StartStop):
    """Both fake services, on 127.0.0.1 unless host says otherwise (an address for both, or {service: address}).
    stat_port / promo_port: a port, 0 for any free one (see .stat_port and .promo_port afterwards), or None to
    leave that service down. A busy port is retried for bind_wait seconds, since another test run on the machine
    may hold the fixed test ports for a while."""

    def __init__(self, stat_port, promo_port, stat_key=None, hold_seconds=30, bind_wait=120, host="127.0.0.1"):
        self.stat_key = stat_key
        self.hold_seconds = hold_seconds
        self.bind_wait = bind_wait
        self.host = host
        self.stat_answer = "OK"
        self.promo_answer = "OK"
        self._requested_ports = {"statistics": stat_port, "promotion": promo_port}
        self._servers = {}
        self._serving = set()
        self._threads = []
        self._requests = []
        self._lock = threading.Condition()
        self._stopping = threading.Event()

    @classmethod
    def from_build(cls, build_dir, **kwargs):
        """Both services where the build reports to, deciphering with its statistics key."""
        return cls.from_settings(BuildSettings.from_cache(build_dir), **kwargs)

    @classmethod
    def from_settings(cls, settings, stat=True, promo=True, **kwargs):
        """The services a build reports to, each at the address and port its host reaches in a test run; stat or
        promo False leaves that one down."""
        kwargs.setdefault("stat_key", settings.stat_key)
        return cls(settings.stat_port if stat else None, settings.promo_port if promo else None,
                   host={"statistics": settings.stat_address, "promotion": settings.promo_address}, **kwargs)

    # -- lifetime ---------------------------------------------------------
    def start(self):
        for service, port in self._requested_ports.items():
            if port is not None:
                self._servers[service] = self._bind(service, port)
        for service, server in self._servers.items():
            thread = threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.1}, daemon=True)
            thread.start()
            self._threads.append(thread)
            self._serving.add(service)

    def _bind(self, service, port):
        deadline = time.monotonic() + self.bind_wait
        while True:
            address = self.address_of(service)
            try:
                return _Server(self, service, port, address)
            except OSError as e:
                if e.errno != errno.EADDRINUSE or time.monotonic() >= deadline:
                    raise RuntimeError(f"the fake {service} service cannot listen on {address}:{port}: {e}") from e
                time.sleep(0.5)

    def address_of(self, service):
        return self.host[service] if isinstance(self.host, dict) else self.host

    def stop(self):
        self._stopping.set()
        for service in list(self._servers):
            self.stop_service(service)
        for thread in self._threads:
            thread.join(10)

    def stop_service(self, service):
        """Takes one service down: later connections to its port are refused."""
        server = self._servers.pop(service, None)
        if server:
            # shutdown() waits for serve_forever to notice, forever if it never ran: a start that failed at the
            # second service leaves the first bound but not served.
            if service in self._serving:
                server.shutdown()
                self._serving.discard(service)
            server.server_close()

    @property
    def stat_port(self):
        server = self._servers.get("statistics")
        return server.server_address[1] if server else None

    @property
    def promo_port(self):
        server = self._servers.get("promotion")
        return server.server_address[1] if server else None

    # -- what to answer -----------------------------------------------------
    @property
    def answer(self):
        return self.stat_answer

    @answer.setter
    def answer(self, value):
        """Sets the answer of both services: a str or bytes body, HOLD or another misbehaviour."""
        self.stat_answer = value
        self.promo_answer = value

    def answer_for(self, service):
        return self.stat_answer if service == "statistics" else self.promo_answer

    # -- what arrived --------------------------------------------------------
    def _record(self, request):
        with self._lock:
            self._requests.append(request)
            self._lock.notify_all()

    @property
    def requests(self):
        """Every request so far, in the order they arrived."""
        with self._lock:
            return list(self._requests)

    def of(self, service):
        return [r for r in self.requests if r.service == service]

    def clear(self):
        with self._lock:
            self._requests.clear()

    def wait_for(self, predicate=None, timeout=60, count=1):
        """The first request that fulfils predicate once count of them have arrived, or None after timeout."""
        predicate = predicate or (lambda r: True)
        deadline = time.monotonic() + timeout
        with self._lock:
            while True:
                matching = [r for r in self._requests if predicate(r)]
                if len(matching) >= count:
                    return matching[0]
                remaining = deadline - time.monotonic()
                if remaining <= 0:
                    return None
                self._lock.wait(remaining)


def refused_port():
    """A loopback port nobody listens on right now."""
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]

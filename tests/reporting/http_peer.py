#!/usr/bin/env python3
"""A loopback HTTP peer for the request tests: it records every request byte
for byte (request line, header lines in order, body) and answers the way the
test tells it to. Every wait is bounded; stop() releases whatever still waits.

    with HttpPeer() as peer:
        peer.answer(body=b"Error", headers=[("Set-Cookie", "a=1")])
        ... make the request ...
        request = peer.wait_request(timeout=30)
"""

import queue
import socket
import threading
import time

MAX_HEAD_BYTES = 64 * 1024
MAX_BODY_BYTES = 16 * 1024 * 1024


class Request:
    def __init__(self, head, body):
        self.raw_head = head
        self.body = body
        lines = head.split(b"\r\n")
        self.request_line = lines[0].decode("latin-1")
        self.header_lines = [line.decode("latin-1") for line in lines[1:] if line]

    def headers(self, name):
        """Values of every header line called name (any case), in the order they arrived."""
        prefix = name.lower() + ":"
        return [line[len(prefix):].strip() for line in self.header_lines if line.lower().startswith(prefix)]

    def header(self, name):
        values = self.headers(name)
        return values[0] if len(values) == 1 else None


class HttpPeer:
    """Answers modes: "answer" (status, headers, body), "silent" (reads the
    request, then says nothing until stopped), "trickle" (a header block, then a
    byte every `interval` seconds until the client leaves or the peer stops),
    "trickle head" (the status line itself, a byte every `interval` seconds)."""

    def __init__(self):
        self._listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self._listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self._listener.bind(("127.0.0.1", 0))
        self._listener.listen(16)
        self._listener.settimeout(0.2)
        self.port = self._listener.getsockname()[1]
        self._requests = queue.Queue()
        self._stopping = threading.Event()
        self._mode = ("answer", 200, [], b"")
        self._lock = threading.Lock()
        self._thread = threading.Thread(target=self._serve, daemon=True)

    def __enter__(self):
        self._thread.start()
        return self

    def __exit__(self, *exc):
        self.stop()
        return False

    def stop(self):
        self._stopping.set()
        self._thread.join(10)
        self._listener.close()

    # -- what to answer ------------------------------------------------------
    def answer(self, body=b"", status=200, headers=(), content_length=True):
        headers = list(headers)
        if content_length:
            headers.append(("Content-Length", str(len(body))))
        with self._lock:
            self._mode = ("answer", status, headers, body)

    def stay_silent(self):
        with self._lock:
            self._mode = ("silent", 0, [], b"")

    def trickle(self, interval=0.1):
        with self._lock:
            self._mode = ("trickle", interval, [], b"")

    def trickle_head(self, interval=0.5):
        with self._lock:
            self._mode = ("trickle head", interval, [], b"")

    # -- what arrived --------------------------------------------------------
    def wait_request(self, timeout):
        """The next recorded request, or None when none arrived within timeout."""
        try:
            return self._requests.get(timeout=timeout)
        except queue.Empty:
            return None

    def take_all(self):
        """Every request recorded so far, without waiting."""
        taken = []
        while True:
            try:
                taken.append(self._requests.get_nowait())
            except queue.Empty:
                return taken

    # -- serving -------------------------------------------------------------
    def _serve(self):
        while not self._stopping.is_set():
            try:
                conn, _ = self._listener.accept()
            except socket.timeout:
                continue
            except OSError:
                return
            threading.Thread(target=self._handle, args=(conn,), daemon=True).start()

    def _read_request(self, conn):
        conn.settimeout(0.2)
        data = b""
        deadline = time.monotonic() + 30
        while b"\r\n\r\n" not in data:
            if self._stopping.is_set() or time.monotonic() > deadline or len(data) > MAX_HEAD_BYTES:
                return None
            try:
                chunk = conn.recv(65536)
            except socket.timeout:
                continue
            if not chunk:
                return None
            data += chunk
        head, _, body = data.partition(b"\r\n\r\n")
        request = Request(head, b"")
        lengths = request.headers("Content-Length")
        length = int(lengths[-1]) if lengths and lengths[-1].isdigit() else 0
        length = min(length, MAX_BODY_BYTES)
        while len(body) < length:
            if self._stopping.is_set() or time.monotonic() > deadline:
                break
            try:
                chunk = conn.recv(65536)
            except socket.timeout:
                continue
            if not chunk:
                break
            body += chunk
        request.body = body
        return request

    def _handle(self, conn):
        with conn:
            request = self._read_request(conn)
            if request is None:
                return
            with self._lock:
                mode = self._mode
            self._requests.put(request)
            try:
                if mode[0] == "answer":
                    _, status, headers, body = mode
                    head = f"HTTP/1.1 {status} {'OK' if status == 200 else 'Status'}\r\n"
                    head += "".join(f"{name}: {value}\r\n" for name, value in headers)
                    head += "Connection: close\r\n\r\n"
                    conn.settimeout(30)
                    conn.sendall(head.encode("latin-1") + body)
                elif mode[0] == "silent":
                    self._stopping.wait(120)
                elif mode[0] == "trickle":
                    interval = mode[1]
                    conn.settimeout(5)
                    conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n")
                    deadline = time.monotonic() + 120
                    while not self._stopping.wait(interval) and time.monotonic() < deadline:
                        conn.sendall(b"x")
                elif mode[0] == "trickle head":
                    interval = mode[1]
                    conn.settimeout(5)
                    for byte in b"HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nError":
                        if self._stopping.wait(interval):
                            break
                        conn.sendall(bytes([byte]))
            except OSError:
                # The client left early (a capped body, a time-out): that is what some tests want.
                pass

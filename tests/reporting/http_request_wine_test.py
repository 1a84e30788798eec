#!/usr/bin/env python3
"""The HTTP request under Wine against a real loopback peer: what a server
sees arrive, and what the caller gets back. Usage: http_request_wine_test.py PROBE_EXE

Runs in the enclosing harness session's Wine prefix when there is one
(TVL_WINE_SESSION=1 and WINEPREFIX set), otherwise in a fresh private prefix."""

import contextlib
import os
import socket
import sys
import unittest
import uuid

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "harness"))
from http_peer import HttpPeer  # noqa: E402
from wine_env import session_or_fresh  # noqa: E402

PROBE = None
USER_AGENT = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)"
ACCEPT = ("image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
          "application/vnd.ms-excel, application/vnd.ms-powerpoint, application/msword, */*")
FORM = "application/x-www-form-urlencoded"
FAILURE_RESULT = bytes(255)
MAX_BODY = 1 << 20
CANCEL_WAIT_MS = 500  # kHttpCancelWaitMs: what a request cut short at its bound may take to return
PROBE_BOUND_S = 120  # no single request may hold the probe longer than this


def hex_arg(data):
    return data.hex() if data else "-"


def closed_port():
    """A loopback port that nothing listens on."""
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class HttpRequestUnderWine(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.stack = contextlib.ExitStack()
        cls.wine = cls.stack.enter_context(session_or_fresh())
        cls.peer = cls.stack.enter_context(HttpPeer())

    @classmethod
    def tearDownClass(cls):
        cls.stack.close()

    def setUp(self):
        self.peer.take_all()
        self.base = f"http://127.0.0.1:{self.peer.port}"

    def run_probe(self, *args):
        result = self.wine.run(["wine", PROBE, *args], timeout=PROBE_BOUND_S)
        self.assertEqual(result.returncode, 0, result.stderr.decode(errors="replace")[-2000:])
        out = {}
        for line in result.stdout.decode("latin-1").splitlines():
            key, sep, value = line.strip().partition("=")
            if sep:
                out[key] = value
        return out

    def request(self, address, method="GET", proxy="", headers=b"", body=b"", timeout_ms=0, deadline_ms=0,
                cookie_url=""):
        out = self.run_probe("request", address, hex_arg(method.encode()), proxy or "-", hex_arg(headers),
                             hex_arg(body), str(timeout_ms), str(deadline_ms), cookie_url or "-")
        out["body"] = bytes.fromhex(out["body_hex"])
        self.assertEqual(len(out["body"]), int(out["body_length"]))
        if "headers_hex" in out:
            out["headers_text"] = bytes.fromhex(out["headers_hex"]).decode("latin-1")
        if "cookies_hex" in out:
            out["cookies"] = bytes.fromhex(out["cookies_hex"]).decode("latin-1")
        return out

    def arrived(self):
        # The probe has returned, so the peer already recorded whatever was sent.
        request = self.peer.wait_request(timeout=10)
        self.assertIsNotNone(request, "no request reached the peer")
        return request

    def test_get_carries_path_query_and_browser_headers(self):
        self.peer.answer(b"Error", headers=[("X-Peer", "loopback")])
        address = f"{self.base}/TvlApi/Stat/Statistics.php?memID=&key=a%2Bb%3D"
        out = self.request(address, method="GET")
        request = self.arrived()
        self.assertEqual(request.request_line, "GET /TvlApi/Stat/Statistics.php?memID=&key=a%2Bb%3D HTTP/1.1")
        self.assertEqual(request.headers("User-Agent"), [USER_AGENT])
        self.assertEqual(request.headers("Accept"), [ACCEPT])
        self.assertEqual(request.headers("Referer"), [address])
        self.assertEqual(request.headers("Accept-Language"), ["zh-cn"])
        self.assertEqual(request.headers("Host"), [f"127.0.0.1:{self.peer.port}"])
        self.assertEqual(request.headers("Authorization"), [])
        self.assertEqual(request.body, b"")
        self.assertEqual(out["body"], b"Error")
        self.assertTrue(out["headers_text"].startswith("HTTP/1.1 200 "), out["headers_text"])
        self.assertIn("\r\nX-Peer: loopback\r\n", out["headers_text"])
        self.assertLessEqual(len(out["headers_text"]), 1024)

    def test_long_header_block_reaches_the_caller_cut_at_a_line_end(self):
        filler = [(f"X-Filler-{i:02}", "0123456789" * 4) for i in range(40)]
        self.peer.answer(b"OK", headers=filler)
        out = self.request(f"{self.base}/x")
        self.arrived()
        text = out["headers_text"]
        self.assertTrue(text.startswith("HTTP/1.1 200 "), text)
        self.assertGreater(len(text), 900)
        self.assertLessEqual(len(text), 1024)
        self.assertTrue(text.endswith("\r\n"), text[-80:])

    def test_empty_and_lower_case_methods_go_out_as_get(self):
        self.peer.answer(b"OK")
        for method in ("", "get"):
            with self.subTest(method=method):
                self.request(f"{self.base}/post.asp?key=x", method=method)
                self.assertEqual(self.arrived().request_line, "GET /post.asp?key=x HTTP/1.1")

    def test_address_without_path_asks_for_root(self):
        self.peer.answer(b"OK")
        self.request(self.base)
        self.assertEqual(self.arrived().request_line, "GET / HTTP/1.1")

    def test_own_referer_suppresses_ours(self):
        self.peer.answer(b"OK")
        self.request(f"{self.base}/x", method="POST", headers=b"Referer: DXV7qtbgKHpwGPtA\r\n", body=b"a=1")
        request = self.arrived()
        self.assertEqual(request.headers("Referer"), ["DXV7qtbgKHpwGPtA"])
        self.assertEqual(request.headers("Accept"), [ACCEPT])

    def test_post_sends_body_byte_for_byte(self):
        self.peer.answer(b"OK")
        body = b"data=YWJj+/=\r\nWFla==&token=Ab3xYz\x00\xb0\xb4\xff"
        out = self.request(f"{self.base}/TvlApi/Stat/Statistics.php", method="post", body=body)
        request = self.arrived()
        self.assertEqual(request.request_line, "POST /TvlApi/Stat/Statistics.php HTTP/1.1")
        self.assertEqual(request.headers("Content-Type"), [FORM])
        self.assertEqual(request.headers("Content-Length"), [str(len(body))])
        self.assertEqual(request.body, body)
        self.assertEqual(out["body"], b"OK")

    def test_post_without_body_describes_no_body(self):
        self.peer.answer(b"OK")
        self.request(f"{self.base}/x", method="POST")
        request = self.arrived()
        self.assertEqual(request.request_line, "POST /x HTTP/1.1")
        self.assertEqual(request.headers("Content-Type"), [])
        # We add no Content-Length; the library itself states a zero length for a body-less POST.
        self.assertIn(request.headers("Content-Length"), ([], ["0"]))
        self.assertEqual(request.body, b"")

    def test_requests_that_cannot_be_sent_give_the_failure_result(self):
        self.peer.answer(b"OK")
        for name, address, method in (("other method", f"{self.base}/x", "PUT"),
                                      ("port out of range", "http://127.0.0.1:99999/x", "GET")):
            with self.subTest(name):
                out = self.request(address, method=method)
                self.assertEqual(out["body"], FAILURE_RESULT)
                self.assertEqual(out.get("headers"), "unset")
                self.assertEqual(self.peer.take_all(), [])

    def test_two_set_cookie_lines_are_stored(self):
        tag = uuid.uuid4().hex[:8]
        self.peer.answer(b"OK", headers=[("Set-Cookie", f"a{tag}=1; path=/"), ("Set-Cookie", f"b{tag}=two")])
        out = self.request(f"{self.base}/x", cookie_url="http://127.0.0.1/")
        self.arrived()
        self.assertIn(f"a{tag}=1", out["cookies"])
        self.assertIn(f"b{tag}=two", out["cookies"])

    def test_cookie_store_takes_only_set_cookie_headers(self):
        # Straight into the store, so the library's own cookie handling of responses cannot stand in for ours.
        tag = uuid.uuid4().hex[:8]
        block = (f"HTTP/1.1 200 OK\r\nSet-Cookie: a{tag}=1; path=/\r\nX-Note: Set-Cookie: c{tag}=3\r\n"
                 f"set-cookie: b{tag}=x=y\r\n\r\n").encode()
        out = self.run_probe("store-cookies", "cookies.tvl.test", block.hex(), "http://cookies.tvl.test/")
        cookies = bytes.fromhex(out["cookies_hex"]).decode("latin-1")
        self.assertIn(f"a{tag}=1", cookies)
        self.assertIn(f"b{tag}=x=y", cookies)
        self.assertNotIn(f"c{tag}", cookies)

    def test_server_down_gives_empty_body(self):
        out = self.request(f"http://127.0.0.1:{closed_port()}/x", method="POST", body=b"a=1")
        self.assertEqual(out["body"], b"")

    def test_silent_server_is_given_up_on(self):
        self.peer.stay_silent()
        out = self.request(f"{self.base}/x", timeout_ms=2000)
        self.arrived()
        self.assertEqual(out["body"], b"")
        self.assertLess(int(out["elapsed_ms"]), 20_000)

    def test_trickling_server_is_cut_off(self):
        self.peer.trickle(interval=0.05)
        out = self.request(f"{self.base}/x", timeout_ms=5000, deadline_ms=1500)
        self.arrived()
        self.assertLess(int(out["elapsed_ms"]), 20_000)
        self.assertGreater(len(out["body"]), 0)
        self.assertEqual(out["body"], b"x" * len(out["body"]))

    def test_status_line_trickling_in_is_cut_off_at_the_total_bound(self):
        # No time-out of the library fires while bytes keep coming; only the bound on the whole request ends it.
        self.peer.trickle_head(interval=0.4)
        out = self.request(f"{self.base}/x", timeout_ms=30_000, deadline_ms=2000)
        self.arrived()
        self.assertEqual(out["body"], b"")
        self.assertGreaterEqual(int(out["elapsed_ms"]), 1900)
        self.assertLess(int(out["elapsed_ms"]), 2000 + CANCEL_WAIT_MS + 1000)

    def test_redirect_is_answered_not_followed(self):
        with HttpPeer() as elsewhere:
            self.peer.answer(b"Moved", status=302, headers=[("Location", f"http://127.0.0.1:{elsewhere.port}/x")])
            for method, body in (("GET", b""), ("POST", b"a=1")):
                with self.subTest(method=method):
                    out = self.request(f"{self.base}/x", method=method, body=body)
                    self.arrived()
                    self.assertEqual(out["body"], b"Moved")
                    self.assertTrue(out["headers_text"].startswith("HTTP/1.1 302 "), out["headers_text"])
            self.assertIsNone(elsewhere.wait_request(timeout=1), "the redirect was followed")

    def test_oversized_body_is_capped(self):
        body = bytes(i % 251 for i in range(3 * MAX_BODY + 17))
        self.peer.answer(body)
        out = self.request(f"{self.base}/big")
        self.arrived()
        self.assertEqual(len(out["body"]), MAX_BODY)
        self.assertEqual(out["body"], body[:MAX_BODY])

    def test_proxy_gets_the_absolute_address(self):
        self.peer.answer(b"OK")
        self.request("http://tvl-proxied.invalid/post.asp?key=YQ%3D%3D", proxy=f"127.0.0.1:{self.peer.port}")
        # Wine names the default port in the absolute form; both address the same resource.
        self.assertIn(self.arrived().request_line,
                      ("GET http://tvl-proxied.invalid/post.asp?key=YQ%3D%3D HTTP/1.1",
                       "GET http://tvl-proxied.invalid:80/post.asp?key=YQ%3D%3D HTTP/1.1"))

    def test_blank_proxy_means_direct(self):
        self.peer.answer(b"OK")
        self.request(f"{self.base}/x", proxy="   ")
        self.assertEqual(self.arrived().request_line, "GET /x HTTP/1.1")


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    PROBE = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)

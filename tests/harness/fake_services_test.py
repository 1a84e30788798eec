#!/usr/bin/env python3
"""The loopback fakes of the report services, on their own: the cipher helpers
against published vectors and hand-made blocks, and the services against plain
HTTP clients. Usage: fake_services_test.py [BUILD_DIR]"""

import base64
import http.client
import os
import socket
import struct
import sys
import time
import unittest
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fake_services import (ENDLESS, HOLD, MALFORMED, MANY_HEADER_LINES, MANY_HEADERS, RESET,  # noqa: E402
                           TRICKLE, BuildSettings, FakeServices, decipher_hex, decipher_statistics,
                           decode_promotion_key, rc4, redirect_to, unpack_packed_data)

BUILD_DIR = None
# A made-up key of the same shape as the setting: 68 Base64 characters, 50 bytes, the last one zero (the RC4
# key stops there).
TEST_KEY_BYTES = bytes(range(1, 50)) + b"\0"
TEST_KEY = base64.b64encode(TEST_KEY_BYTES).decode()


def encipher_statistics(document, key_bytes):
    return base64.b64encode(base64.b64encode(rc4(document, key_bytes))).decode()


class Ciphers(unittest.TestCase):
    def test_rc4_published_vectors(self):
        for key, plain, cipher in ((b"Key", b"Plaintext", "bbf316e8d940af0ad3"),
                                   (b"Wiki", b"pedia", "1021bf0420"),
                                   (b"Secret", b"Attack at dawn", "45a01f645fc35b383552544b9bf5")):
            with self.subTest(key=key):
                self.assertEqual(rc4(plain, key).hex(), cipher)
                self.assertEqual(rc4(bytes.fromhex(cipher), key), plain)

    def test_rc4_with_empty_key_keeps_the_identity_permutation(self):
        # Worked by hand from the identity permutation: outputs S[2], S[5], S[7], S[13] after the swaps.
        self.assertEqual(rc4(b"\0\0\0\0", b""), bytes([2, 5, 7, 13]))

    def test_statistics_key_stops_at_its_first_zero(self):
        document = b"[Token]<Mac>x</Mac>"
        data = encipher_statistics(document, bytes(range(1, 50)))
        self.assertEqual(len(TEST_KEY), 68)
        self.assertEqual(decipher_statistics(data, TEST_KEY), document)

    def test_percent_encoded_data_is_refused(self):
        data = encipher_statistics(b"??>>??>>" * 4, bytes(range(1, 50)))
        self.assertTrue(any(c in data for c in "+/="), data)
        escaped = data.replace("+", "%2B").replace("/", "%2F").replace("=", "%3D")
        with self.assertRaises(ValueError):
            decipher_statistics(escaped, TEST_KEY)

    def test_hex_and_promotion_key_and_packed_data(self):
        self.assertEqual(decipher_hex(rc4(b"<PID>abc</>", b"k3y").hex().upper(), "k3y"), b"<PID>abc</>")
        with self.assertRaises(ValueError):
            decipher_hex(rc4(b"<PID>abc</>", b"k3y").hex(), "k3y")
        self.assertEqual(decode_promotion_key("Pz4%2FPg%3D%3D"), b"?>?>")
        packed = struct.pack("<II", 0x033E0F0D, 7) + zlib.compress(b"Success")
        self.assertEqual(unpack_packed_data(packed), b"Success")
        for bad in (packed[:6], struct.pack("<II", 1, 7) + packed[8:], struct.pack("<II", 0x033E0F0D, 8) + packed[8:]):
            with self.assertRaises((ValueError, zlib.error)):
                unpack_packed_data(bad)


class Services(unittest.TestCase):
    def setUp(self):
        self.fake = FakeServices(0, 0, stat_key=TEST_KEY, hold_seconds=3)
        self.fake.start()
        self.addCleanup(self.fake.stop)

    def send(self, port, method, target, body=None, headers=None, timeout=10):
        connection = http.client.HTTPConnection("127.0.0.1", port, timeout=timeout)
        try:
            connection.request(method, target, body=body, headers=headers or {})
            response = connection.getresponse()
            return response.status, response.read()
        finally:
            connection.close()

    def test_statistics_post_is_recorded_and_deciphered(self):
        self.fake.answer = "Error"
        document = (b"[Token]<Mac>02:FC:00:00:00:01</Mac><Screensize>1280:1024</Screensize><Type>Install</Type>"
                    b"<Prname>abc</Prname><Os>Windows%207</Os><Version>2.8</Version>")
        body = f"data={encipher_statistics(document, bytes(range(1, 50)))}&token=Ab1".encode()
        status, answer = self.send(self.fake.stat_port, "POST", "/TvlApi/Stat/Statistics.php", body,
                                   {"Referer": "DXV7qtbgKHpwGPtA", "Content-Type": "application/x-www-form-urlencoded"})
        self.assertEqual((status, answer), (200, b"Error"))
        [request] = self.fake.requests
        self.assertEqual(request.service, "statistics")
        self.assertIsNone(request.decode_error)
        self.assertEqual(request.method, "POST")
        self.assertEqual(request.headers("referer"), ["DXV7qtbgKHpwGPtA"])
        self.assertEqual([name for name, _ in request.form], ["data", "token"])
        self.assertEqual(request.document, document)
        self.assertEqual(request.document_fields, [("Mac", b"02:FC:00:00:00:01"), ("Screensize", b"1280:1024"),
                                                   ("Type", b"Install"), ("Prname", b"abc"),
                                                   ("Os", b"Windows%207"), ("Version", b"2.8")])

    def test_promotion_get_is_recorded_and_decoded(self):
        query = b"memID=&proID=2054&tuiguangType=1&macAddress=a:b&ipAddress=10.20.30.40&clientResolution=1*2"
        key = base64.b64encode(query).decode().replace("+", "%2B").replace("/", "%2F").replace("=", "%3D")
        self.assertEqual(self.send(self.fake.promo_port, "GET", f"/post.asp?key={key}"), (200, b"OK"))
        request = self.fake.wait_for(lambda r: r.service == "promotion", timeout=5)
        self.assertIsNotNone(request)
        self.assertEqual(request.key, key)
        self.assertEqual(request.query, query)
        self.assertEqual(request.query_fields[0], ("memID", ""))
        self.assertEqual([name for name, _ in request.query_fields],
                         ["memID", "proID", "tuiguangType", "macAddress", "ipAddress", "clientResolution"])

    def test_wrong_path_and_garbage_are_recorded_not_trusted(self):
        self.send(self.fake.stat_port, "POST", "/other", b"data=x")
        self.send(self.fake.stat_port, "POST", "/TvlApi/Stat/Statistics.php", b"data=%%%&token=1")
        other, garbage = self.fake.requests
        self.assertEqual(other.service, "unknown")
        self.assertIsNotNone(garbage.decode_error)
        self.assertIsNone(garbage.document)

    def test_hold_answers_nothing_and_lets_go_in_bounded_time(self):
        self.fake.stat_answer = HOLD
        start = time.monotonic()
        with self.assertRaises((socket.timeout, http.client.RemoteDisconnected, ConnectionError)):
            self.send(self.fake.stat_port, "POST", "/TvlApi/Stat/Statistics.php", b"data=&token=", timeout=15)
        self.assertLess(time.monotonic() - start, 12)
        self.assertEqual(len(self.fake.requests), 1)
        # The other service still answers.
        self.assertEqual(self.send(self.fake.promo_port, "GET", "/post.asp?key=YQ%3D%3D"), (200, b"OK"))

    def test_a_stopped_service_refuses_connections(self):
        port = self.fake.stat_port
        self.fake.stop_service("statistics")
        with self.assertRaises(ConnectionRefusedError):
            self.send(port, "POST", "/TvlApi/Stat/Statistics.php", b"x")


    def raw_exchange(self, limit, seconds):
        """Sends a statistics request over a plain socket; gives what came back within seconds (at most limit
        bytes), how long that took, and how the connection ended: "closed", "reset" or "open"."""
        received = bytearray()
        start = time.monotonic()
        with socket.create_connection(("127.0.0.1", self.fake.stat_port), timeout=seconds) as s:
            s.sendall(b"POST /TvlApi/Stat/Statistics.php HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\na=1")
            ending = "open"
            try:
                while len(received) < limit and time.monotonic() - start < seconds:
                    chunk = s.recv(65536)
                    if not chunk:
                        ending = "closed"
                        break
                    received += chunk
            except ConnectionResetError:
                ending = "reset"
            except socket.timeout:
                pass
        return bytes(received), time.monotonic() - start, ending

    def test_misbehaving_answers_do_what_they_say(self):
        self.fake.stat_answer = TRICKLE
        data, seconds, _ = self.raw_exchange(limit=3, seconds=10)
        self.assertEqual(data, b"HTT")
        self.assertGreater(seconds, 1.8, "one byte a second")

        self.fake.stat_answer = ENDLESS
        data, _, ending = self.raw_exchange(limit=8 << 20, seconds=20)
        self.assertEqual((len(data) >= 8 << 20, ending), (True, "open"))
        self.assertNotIn(b"Content-Length", data.partition(b"\r\n\r\n")[0])

        self.fake.stat_answer = RESET
        data, _, ending = self.raw_exchange(limit=1 << 20, seconds=10)
        self.assertEqual(ending, "reset")
        self.assertIn(b"Content-Length: 100000\r\n", data)
        self.assertLess(len(data.partition(b"\r\n\r\n")[2]), 100000)

        self.fake.stat_answer = MALFORMED
        data, _, _ = self.raw_exchange(limit=1 << 20, seconds=10)
        self.assertNotRegex(data.split(b"\r\n")[0], rb"^HTTP/1\.[01] [0-9]{3}( |$)")

        self.fake.stat_answer = MANY_HEADERS
        data, _, ending = self.raw_exchange(limit=1 << 20, seconds=10)
        head, _, body = data.partition(b"\r\n\r\n")
        self.assertEqual((len(head.split(b"\r\n")), body, ending), (MANY_HEADER_LINES + 3, b"Error", "closed"))

        self.fake.stat_answer = redirect_to("http://127.0.0.2:1/elsewhere")
        data, _, _ = self.raw_exchange(limit=1 << 20, seconds=10)
        self.assertTrue(data.startswith(b"HTTP/1.1 302 "), data[:40])
        self.assertIn(b"\r\nLocation: http://127.0.0.2:1/elsewhere\r\n", data)
        self.assertEqual(len(self.fake.requests), 6, "each request was read and recorded first")


class Setup(unittest.TestCase):
    def test_busy_port_is_waited_for_then_given_up(self):
        with socket.socket() as holder:
            holder.bind(("127.0.0.1", 0))
            holder.listen(1)
            port = holder.getsockname()[1]
            start = time.monotonic()
            with self.assertRaises(RuntimeError):
                with FakeServices(port, None, bind_wait=1):
                    pass
            self.assertLess(time.monotonic() - start, 10)

    def test_a_start_that_fails_at_the_second_service_lets_the_first_go(self):
        with socket.socket() as holder:
            holder.bind(("127.0.0.1", 0))
            holder.listen(1)
            start = time.monotonic()
            with self.assertRaises(RuntimeError):
                with FakeServices(0, holder.getsockname()[1], bind_wait=0):
                    pass
            self.assertLess(time.monotonic() - start, 10)

    def test_where_each_report_host_reaches_in_a_test_run(self):
        keys = {"TVL_STAT_KEY": "k", "TVL_HEX_KEY": "h", "TVL_STAT_REFERER": "r"}
        rows = [
            # (statistics host, promotion host) -> (stat address, port), (promo address, port), routed names
            (("127.0.0.1:18731", "127.0.0.1:18732"), ("127.0.0.1", 18731), ("127.0.0.1", 18732), {}),
            (("stat.example", "promo.example"), ("127.84.86.1", 80), ("127.84.86.2", 80),
             {"stat.example": "127.84.86.1", "promo.example": "127.84.86.2"}),
            (("stat.example:8080", "10.1.2.3"), ("127.84.86.1", 8080), ("10.1.2.3", 80),
             {"stat.example": "127.84.86.1"}),
        ]
        for (stat, promo), stat_at, promo_at, named in rows:
            with self.subTest(stat=stat, promo=promo):
                settings = BuildSettings({**keys, "TVL_STAT_HOST": stat, "TVL_PROMO_HOST": promo})
                self.assertEqual((settings.stat_address, settings.stat_port), stat_at)
                self.assertEqual((settings.promo_address, settings.promo_port), promo_at)
                self.assertEqual(settings.named_hosts(), named)

    def test_settings_come_from_the_build_cache(self):
        if not BUILD_DIR:
            self.skipTest("no build folder given")
        settings = BuildSettings.from_cache(BUILD_DIR)
        self.assertEqual(len(settings.stat_key), 68)
        self.assertEqual(len(settings.hex_key), 105)
        self.assertEqual(len(settings.referer), 16)
        self.assertIsInstance(settings.stat_port, int)
        with open(os.path.join(BUILD_DIR, "generated", "build_settings.h"), encoding="utf-8") as f:
            header = f.read()
        for value in (settings.stat_key, settings.hex_key, settings.referer, settings.stat_host):
            self.assertIn(f'"{value}"', header)


if __name__ == "__main__":
    if len(sys.argv) > 1:
        BUILD_DIR = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)

#!/usr/bin/env python3
"""web/serve.py against the requests a browser, a broken client and an
attacker send: raw HTTP over sockets to 127.0.0.1 only, a bounded number
of them, each bounded in time.

    web/tests/serve_test.py [-v] [-k NAME]
"""

import os
import re
import socket
import subprocess
import sys
import tempfile
import time
import unittest

SERVE = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "serve.py")
SECRET = b"outside the served folder"
BIG = 8 << 20  # more than the sockets' buffers hold


class Served:
    """serve.py on a fresh folder, with short limits so that the tests wait
    seconds: a page, a subfolder, links that stay inside and links that
    lead out, and a file outside."""

    def __init__(self, *limits):
        self.top = tempfile.TemporaryDirectory(prefix="kaldrix-serve-test-")
        top = self.top.name
        site = os.path.join(top, "site")
        outside = os.path.join(top, "outside")
        os.makedirs(os.path.join(site, "sub"))
        os.makedirs(outside)
        write(os.path.join(site, "index.html"), b"<p>the page</p>\n")
        write(os.path.join(site, "sub", "file.txt"), b"a file in a subfolder\n")
        write(os.path.join(site, "big.bin"), b"\0" * BIG)
        write(os.path.join(outside, "secret.txt"), SECRET)
        os.symlink("index.html", os.path.join(site, "link-in.html"))
        os.symlink(os.path.join(outside, "secret.txt"), os.path.join(site, "link-out.txt"))
        os.symlink(outside, os.path.join(site, "link-dir"))
        os.symlink(os.path.join("..", "..", "outside"), os.path.join(site, "sub", "up"))
        self.errors = open(os.path.join(top, "stderr"), "w+")
        self.process = subprocess.Popen([sys.executable, SERVE, site, "0", *limits],
                                        stdout=subprocess.PIPE, stderr=self.errors, text=True)
        address = self.process.stdout.readline().strip()
        found = re.fullmatch(r"http://127\.0\.0\.1:(\d+)/", address)
        if not found:
            self.close()
            raise AssertionError(f"serve.py printed {address!r}, not its address")
        self.port = int(found.group(1))

    def connect(self):
        return socket.create_connection(("127.0.0.1", self.port), timeout=10)

    def ask(self, request):
        """The status and body of the answer to one raw request. A request
        line that is not HTTP/1.x is answered as HTTP/0.9 is, without a
        status line: its status is the one the error page gives."""
        with self.connect() as s:
            s.sendall(request)
            answer = read_all(s)
        found = re.match(rb"HTTP/1\.[01] (\d{3}) .*?\r\n\r\n", answer, re.S)
        if found:
            return int(found.group(1)), answer[found.end():]
        found = re.search(rb"<p>Error code: (\d{3})</p>", answer)
        return (int(found.group(1)) if found else None), answer

    def threads(self):
        with open(f"/proc/{self.process.pid}/status") as status:
            return int(re.search(r"^Threads:\s+(\d+)", status.read(), re.M).group(1))

    def log(self):
        self.errors.seek(0)
        return self.errors.read()

    def close(self):
        self.process.terminate()
        self.process.wait(10)
        self.process.stdout.close()
        self.errors.close()
        self.top.cleanup()


def write(path, data):
    with open(path, "wb") as file:
        file.write(data)


def read_all(s):
    data = b""
    try:
        while chunk := s.recv(65536):
            data += chunk
    except ConnectionResetError:
        pass
    return data


def until_closed(s, limit):
    """Seconds until the server closed the connection (reading as it goes),
    or None when it was still open after LIMIT seconds."""
    started = time.monotonic()
    s.settimeout(limit)
    try:
        read_all(s)
    except TimeoutError:
        return None
    return time.monotonic() - started


class RequestsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.served = Served()

    @classmethod
    def tearDownClass(cls):
        cls.served.close()

    def test_each_request_gets_its_answer(self):
        long_path = b"/" + b"a" * 70000
        many_headers = b"".join(b"X-%d: 1\r\n" % i for i in range(120))
        cases = [
            # what is asked                                       status  in the body
            (b"GET / HTTP/1.0\r\n\r\n",                             200, b"the page"),
            (b"GET /sub/file.txt HTTP/1.0\r\n\r\n",                 200, b"a file in a subfolder"),
            (b"GET /link-in.html HTTP/1.0\r\n\r\n",                 200, b"the page"),
            (b"HEAD /index.html HTTP/1.0\r\n\r\n",                  200, b""),
            # links and paths that lead out of the folder
            (b"GET /link-out.txt HTTP/1.0\r\n\r\n",                 404, None),
            (b"HEAD /link-out.txt HTTP/1.0\r\n\r\n",                404, None),
            (b"GET /link-dir/ HTTP/1.0\r\n\r\n",                    404, None),
            (b"GET /link-dir/secret.txt HTTP/1.0\r\n\r\n",          404, None),
            (b"GET /sub/up/secret.txt HTTP/1.0\r\n\r\n",            404, None),
            (b"GET /../outside/secret.txt HTTP/1.0\r\n\r\n",        404, None),
            (b"GET /%2e%2e/outside/secret.txt HTTP/1.0\r\n\r\n",    404, None),
            (b"GET /missing.txt HTTP/1.0\r\n\r\n",                  404, None),
            (b"GET /%ff HTTP/1.0\r\n\r\n",                          404, None),
            # requests that cannot be taken as one
            (b"GET /%00 HTTP/1.0\r\n\r\n",                          400, None),
            (b"GET /index.html%00.txt HTTP/1.0\r\n\r\n",            400, None),
            (b"GET //%00/x HTTP/1.0\r\n\r\n",                       400, None),
            (b"GET /%0d%0aSet-Cookie:%20x HTTP/1.0\r\n\r\n",        400, None),
            (b"GET /\x1b[2J\x07 HTTP/1.0\r\n\r\n",                  400, None),
            (b"GET /%ed%a0%80 HTTP/1.0\r\n\r\n",                    400, None),
            (b"GET / HTTP/x.y\r\n\r\n",                             400, None),
            (b"GET / HTTP/1.0 more\r\n\r\n",                        400, None),
            (b"GET / HTTP/1.1\r\n" + many_headers + b"\r\n",        431, None),
            (b"GET " + long_path + b" HTTP/1.0\r\n\r\n",            414, None),
            (b"POST / HTTP/1.0\r\nContent-Length: 0\r\n\r\n",       501, None),
        ]
        for request, status, body in cases:
            with self.subTest(request=request[:60]):
                got_status, got_body = self.served.ask(request)
                self.assertEqual(got_status, status)
                self.assertNotIn(SECRET, got_body)
                if body is not None:
                    self.assertIn(body, got_body)

    def test_the_log_has_no_traceback_and_no_raw_control_character(self):
        self.served.ask(b"GET /%00 HTTP/1.0\r\n\r\n")
        self.served.ask(b"GET /\x1b]0;title\x07 HTTP/1.0\r\n\r\n")
        log = self.served.log()
        self.assertIn("400", log)
        self.assertNotIn("Traceback", log)
        self.assertEqual([line for line in log.splitlines() if re.search(r"[\x00-\x1f\x7f]", line)], [])


class LimitsTest(unittest.TestCase):
    IDLE, REQUEST, CLIENTS = 1.0, 2.0, 3

    def setUp(self):
        self.served = Served("--idle-seconds", str(self.IDLE), "--request-seconds", str(self.REQUEST),
                             "--max-clients", str(self.CLIENTS))
        self.addCleanup(self.served.close)

    def test_a_client_that_holds_back_is_let_go(self):
        def says_nothing(s):
            pass

        def half_a_line(s):
            s.sendall(b"GET /index.ht")

        cases = [("says nothing", says_nothing, self.IDLE),
                 ("stops in the request line", half_a_line, self.IDLE)]
        for name, start, limit in cases:
            with self.subTest(name), self.served.connect() as s:
                start(s)
                took = until_closed(s, limit + 3)
                self.assertIsNotNone(took, "the connection was still open")
                self.assertGreater(took, limit * 0.5)

    def test_a_request_that_trickles_in_is_let_go_at_the_request_time(self):
        request = b"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: slow\r\n\r\n"
        started = time.monotonic()
        with self.served.connect() as s:
            answer = b""
            try:
                for byte in request:  # each well within the idle time
                    s.sendall(bytes([byte]))
                    time.sleep(self.IDLE / 4)
                    if time.monotonic() - started > self.REQUEST + 3:
                        break
                answer = read_all(s)
            except (BrokenPipeError, ConnectionResetError, TimeoutError):
                pass
        took = time.monotonic() - started
        self.assertNotIn(b"200 OK", answer)
        self.assertLess(took, self.REQUEST + 3, "the trickle was served to its end")
        self.assertGreater(took, self.REQUEST * 0.9)

    def test_a_client_that_does_not_read_its_answer_is_let_go(self):
        # A small receive window, set before connecting: the answer stays
        # stuck in the server's writes.
        with socket.socket() as s:
            s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
            s.connect(("127.0.0.1", self.served.port))
            s.sendall(b"GET /big.bin HTTP/1.0\r\n\r\n")
            time.sleep(self.IDLE / 2)
            self.assertEqual(self.served.threads(), 2, "no thread served the request")
            deadline = time.monotonic() + self.IDLE + 3
            while self.served.threads() > 1 and time.monotonic() < deadline:
                time.sleep(0.1)
            self.assertEqual(self.served.threads(), 1, "the thread still waits on the client")
        self.assertRegex(self.served.log(), r"timed out")

    def test_threads_are_bounded_and_a_waiting_client_is_served_later(self):
        held = [self.served.connect() for _ in range(3 * self.CLIENTS)]
        try:
            most = 0
            for _ in range(10):
                most = max(most, self.served.threads())
                time.sleep(0.1)
            self.assertLessEqual(most, 1 + self.CLIENTS)
            self.assertGreater(most, 1)
            started = time.monotonic()
            status, body = self.served.ask(b"GET / HTTP/1.0\r\n\r\n")
            self.assertEqual(status, 200)
            self.assertIn(b"the page", body)
            self.assertLess(time.monotonic() - started, 4 * self.IDLE + 3)
        finally:
            for s in held:
                s.close()
        self.assertNotIn("Traceback", self.served.log())


if __name__ == "__main__":
    unittest.main()

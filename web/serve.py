#!/usr/bin/env python3
"""Serves one folder over HTTP on 127.0.0.1 only: the page and its assets.

usage: serve.py FOLDER [PORT] [--idle-seconds S] [--request-seconds S] [--max-clients N]
       (no PORT or 0: a free port)
Prints the page's address once it listens, then serves until stopped.

Only the folder's own files are served: a path that leads out of it,
through a link or otherwise, is answered 404 as a missing file is. A
request that cannot be taken as one (a control character such as NUL in
its path, a malformed request line) is answered 400. A client is let go
when a read or a write waits longer than the idle time (10 s), or when a
request's line and headers take longer than the request time (20 s) to
come in. At most N clients (16) are served at a time, each on a thread of
its own; further ones wait in the listening queue until one is let go.
"""

import argparse
import functools
import http.server
import io
import math
import os
import sys
import threading
import time
import urllib.parse

IDLE_SECONDS = 10.0
REQUEST_SECONDS = 20.0
MAX_CLIENTS = 16

# Shown as \xNN in the log, so that a request cannot write to the terminal.
CONTROL = str.maketrans({c: f"\\x{c:02x}" for c in [*range(0x20), *range(0x7F, 0xA0)]})


class DeadlineReader(io.RawIOBase):
    """Reads a socket, each read waiting at most the idle time and, while a
    deadline is set, no later than it; past it a read raises TimeoutError."""

    def __init__(self, sock, idle_seconds):
        self.sock = sock
        self.idle_seconds = idle_seconds
        self.deadline = None

    def readable(self):
        return True

    def readinto(self, buffer):
        wait = self.idle_seconds
        if self.deadline is not None:
            wait = min(wait, self.deadline - time.monotonic())
            if wait <= 0:
                raise TimeoutError("the request took too long to come in")
        self.sock.settimeout(wait)
        try:
            return self.sock.recv_into(buffer)
        finally:
            self.sock.settimeout(self.idle_seconds)


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript", ".mjs": "text/javascript",
                      ".img": "application/octet-stream", ".zip": "application/zip"}

    def __init__(self, *args, limits, **kwargs):
        self.limits = limits
        self.timeout = limits.idle_seconds  # the socket's timeout, reads and writes alike
        super().__init__(*args, **kwargs)

    def setup(self):
        super().setup()
        self.rfile.close()  # the socket's own reader: this one takes its place
        self.reader = DeadlineReader(self.connection, self.limits.idle_seconds)
        self.rfile = io.BufferedReader(self.reader)

    def handle_one_request(self):
        # The line and headers of the next request must all be in by the
        # deadline; the response is bounded by the idle time of each write.
        self.reader.deadline = time.monotonic() + self.limits.request_seconds
        try:
            super().handle_one_request()
        except (ConnectionError, TimeoutError) as error:
            self.log_message("the client went away: %s", error.strerror or error)
            self.close_connection = True

    def parse_request(self):
        if not super().parse_request():
            return False
        self.reader.deadline = None
        # The path as translate_path decodes it must be a file name.
        path = self.path.split("?", 1)[0].split("#", 1)[0]
        try:
            path = urllib.parse.unquote(path, errors="surrogatepass")
        except UnicodeDecodeError:
            path = urllib.parse.unquote(path)
        try:
            os.fsencode(path)
        except UnicodeError:
            self.send_error(400, "The path is not a file name")
            return False
        if any(ord(c) < 0x20 or 0x7F <= ord(c) < 0xA0 for c in path):
            self.send_error(400, "A control character in the path")
            return False
        return True

    def inside(self, path):
        """Whether PATH, links followed, is the folder or lies in it."""
        root = os.path.realpath(self.directory)
        real = os.path.realpath(path)
        return real == root or real.startswith(root.rstrip(os.sep) + os.sep)

    def send_head(self):
        if not self.inside(self.translate_path(self.path)):
            self.send_error(404, "File not found")
            return None
        return super().send_head()

    def end_headers(self):
        # The page is rebuilt in place; a browser should not keep old copies.
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def log_message(self, format, *args):
        sys.stderr.write("serve: %s %s\n" % (self.address_string(), (format % args).translate(CONTROL)))


class Server(http.server.ThreadingHTTPServer):
    """Serves each client on a thread of its own, at most max_clients at a
    time: the next client is accepted once one of them has ended."""

    request_queue_size = 64

    def __init__(self, address, handler, max_clients):
        self.slots = threading.BoundedSemaphore(max_clients)
        super().__init__(address, handler)

    def process_request(self, request, client_address):
        self.slots.acquire()
        try:
            super().process_request(request, client_address)
        except BaseException:
            self.slots.release()
            raise

    def process_request_thread(self, request, client_address):
        try:
            super().process_request_thread(request, client_address)
        finally:
            self.slots.release()

    def handle_error(self, request, client_address):
        error = sys.exc_info()[1]
        sys.stderr.write(f"serve: {client_address[0]} the request failed: {type(error).__name__}: {error}\n")


class Arguments(argparse.ArgumentParser):
    def error(self, message):
        sys.stderr.write(f"serve: {message} (serve.py --help)\n")
        sys.exit(2)


def number(kind, low, high, what):
    """An argument's parser: a number of KIND from LOW up to HIGH (None: no bound)."""
    def parse(text):
        try:
            value = kind(text)
        except ValueError:
            value = None
        if value is None or not math.isfinite(value) or value < low or (high is not None and value > high):
            raise argparse.ArgumentTypeError(f"{what}, not {text}")
        return value
    return parse


def main() -> int:
    if len(sys.argv) >= 2 and sys.argv[1] in ("-h", "--help", "/?"):
        print(__doc__.strip())
        return 0
    parser = Arguments(prog="serve.py", add_help=False)
    parser.add_argument("folder")
    parser.add_argument("port", nargs="?", default=0,
                        type=number(int, 0, 65535, "the port must be a number from 0 to 65535"))
    parser.add_argument("--idle-seconds", default=IDLE_SECONDS,
                        type=number(float, 0.001, None, "the idle time must be a number of seconds above 0"))
    parser.add_argument("--request-seconds", default=REQUEST_SECONDS,
                        type=number(float, 0.001, None, "the request time must be a number of seconds above 0"))
    parser.add_argument("--max-clients", default=MAX_CLIENTS,
                        type=number(int, 1, None, "the number of clients must be a whole number from 1 up"))
    limits = parser.parse_args()
    if not os.path.isdir(limits.folder):
        sys.stderr.write(f"serve: {limits.folder} is not a folder\n")
        return 2
    handler = functools.partial(Handler, directory=limits.folder, limits=limits)
    try:
        server = Server(("127.0.0.1", limits.port), handler, limits.max_clients)
    except OSError as error:
        sys.stderr.write(f"serve: cannot listen on 127.0.0.1:{limits.port}: {error.strerror}\n")
        return 1
    with server:
        print(f"http://127.0.0.1:{server.server_address[1]}/", flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass
    return 0


if __name__ == "__main__":
    sys.exit(main())

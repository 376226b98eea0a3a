#!/usr/bin/env python3
"""Serves one folder over HTTP on 127.0.0.1 only: the page and its assets.

usage: serve.py FOLDER [PORT]   (no PORT or 0: a free port)
Prints the page's address once it listens, then serves until stopped.
"""

import functools
import http.server
import os
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript", ".mjs": "text/javascript",
                      ".img": "application/octet-stream", ".zip": "application/zip"}

    def end_headers(self):
        # The page is rebuilt in place; a browser should not keep old copies.
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def log_message(self, format, *args):
        sys.stderr.write("serve: %s %s\n" % (self.address_string(), format % args))


def main() -> int:
    if len(sys.argv) >= 2 and sys.argv[1] in ("-h", "--help", "/?"):
        print(__doc__.strip())
        return 0
    if len(sys.argv) not in (2, 3):
        sys.stderr.write("usage: serve.py FOLDER [PORT]\n")
        return 2
    folder = sys.argv[1]
    if not os.path.isdir(folder):
        sys.stderr.write(f"serve: {folder} is not a folder\n")
        return 2
    try:
        port = int(sys.argv[2]) if len(sys.argv) == 3 else 0
        if not 0 <= port <= 65535:
            raise ValueError
    except ValueError:
        sys.stderr.write(f"serve: the port must be a number from 0 to 65535, not {sys.argv[2]}\n")
        return 2
    handler = functools.partial(Handler, directory=folder)
    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    except OSError as error:
        sys.stderr.write(f"serve: cannot listen on 127.0.0.1:{port}: {error.strerror}\n")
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

#!/usr/bin/env python3
"""Serves the built page on 127.0.0.1 and prints its address.

    serve-web.py FOLDER PORT

Only the loopback address: the page is for this machine (and a phone through a forwarded port).
Files go out gzip-compressed when the browser accepts it, as a web server in front of the game
would send them; .wasm as application/wasm, which the browser needs to compile while it loads.
"""
import gzip
import http.server
import os
import sys
from functools import partial

TYPES = {".wasm": "application/wasm", ".js": "text/javascript", ".data": "application/octet-stream",
         ".html": "text/html; charset=utf-8"}


class Handler(http.server.SimpleHTTPRequestHandler):
    cache = {}

    def log_message(self, fmt, *args):  # quiet: the address line is what matters
        pass

    def do_GET(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        if not os.path.isfile(path):
            self.send_error(404, "no such file")
            return
        with open(path, "rb") as f:
            body = f.read()
        gz = "gzip" in self.headers.get("Accept-Encoding", "")
        if gz:
            key = (path, os.path.getmtime(path))
            if key not in self.cache:
                self.cache[key] = gzip.compress(body, 9)
            body = self.cache[key]
        self.send_response(200)
        self.send_header("Content-Type", TYPES.get(os.path.splitext(path)[1], "application/octet-stream"))
        if gz:
            self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-cache")
        self.end_headers()
        self.wfile.write(body)


def main():
    folder, port = sys.argv[1], int(sys.argv[2])
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), partial(Handler, directory=folder))
    print(f"ragflip: the page is at http://127.0.0.1:{server.server_address[1]}/ (Ctrl+C stops)",
          flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()

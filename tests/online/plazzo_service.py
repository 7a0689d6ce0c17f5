#!/usr/bin/env python3
"""A loopback stand-in for the level-sharing service, for the client's tests.

Listens on 127.0.0.1 at a port the system picks and prints "PORT <n>" once it accepts
connections. It answers every request with the canned answer set for its method and path
(404 with an empty body when none is set) and records every request it receives.

It is driven through its standard input, one command per line, each acknowledged by one line
"OK" (or a JSON line for REQUESTS) on standard output:
  CAN <method> <path> <status> <mode> <length>   then <length> bytes: the answer's body.
       mode: normal | slow (body sent in pieces over ~1 s) | drop (headers, then the
       connection closes) | silent (never answers) | endless (no length: the body again and
       again for as long as the client reads)
  REQUESTS   one JSON line: [{"method","path","headers":{...},"body":<hex>}, ...],
             the requests since the last REQUESTS
  CLEAR      forget every canned answer and recorded request
The server ends when its standard input closes.
"""

import json
import socket
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

lock = threading.Lock()
canned = {}
requests = []


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        with lock:
            requests.append({
                "method": self.command,
                "path": self.path,
                "headers": {k: v for k, v in self.headers.items()},
                "body": body.hex(),
            })
            status, mode, payload = canned.get((self.command, self.path), (404, "normal", b""))
        if mode == "silent":
            time.sleep(30)
            return
        if mode == "endless":
            self.send_response(status)
            self.send_header("Content-Type", "application/json")
            self.send_header("Connection", "close")
            self.end_headers()
            block = (payload or b"x") * max(1, 65536 // max(1, len(payload)))
            try:
                while True:
                    self.wfile.write(block)
            except OSError:
                pass
            self.close_connection = True
            return
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(payload)))
        self.end_headers()
        if mode == "drop":
            self.wfile.write(payload[: len(payload) // 2])
            self.wfile.flush()
            self.connection.shutdown(socket.SHUT_RDWR)
            self.close_connection = True
            return
        if mode == "slow":
            step = max(1, len(payload) // 5)
            for at in range(0, len(payload), step):
                self.wfile.write(payload[at:at + step])
                self.wfile.flush()
                time.sleep(0.2)
            return
        self.wfile.write(payload)

    do_GET = answer
    do_POST = answer
    do_PUT = answer
    do_DELETE = answer


def main():
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    out = sys.stdout
    out.write("PORT %d\n" % server.server_address[1])
    out.flush()
    stdin = sys.stdin.buffer
    while True:
        line = stdin.readline()
        if not line:
            break
        words = line.decode("utf-8", "replace").split()
        if not words:
            continue
        if words[0] == "CAN" and len(words) == 6:
            body = stdin.read(int(words[5])) if int(words[5]) else b""
            with lock:
                canned[(words[1], words[2])] = (int(words[3]), words[4], body)
            out.write("OK\n")
        elif words[0] == "REQUESTS":
            with lock:
                taken = list(requests)
                requests.clear()
            out.write(json.dumps(taken) + "\n")
        elif words[0] == "CLEAR":
            with lock:
                canned.clear()
                requests.clear()
            out.write("OK\n")
        else:
            out.write("ERROR\n")
        out.flush()
    server.shutdown()


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""A small HTTP(S) server for the transfer tests.

Listens on 127.0.0.1 at a port the system picks and prints one line,
"PORT <n>", once it accepts connections (with --tls also " CERT <file>", the
certificate it presents, which is issued for the name "localhost" only). It
runs until its standard input closes or it is killed.

Paths:
  /hello              200, a short text
  /empty              200, empty body
  /nocontent          204
  /status/<n>         status n, body "status <n> page"
  /redirect           302 to /hello
  /big/<n>            200, n bytes: byte i is i % 251
  /slowbody           200, 40 bytes sent slowly (4 per 100 ms), then complete
  /stall              200, Content-Length 1000000, 100 bytes, then silence
  /silent             reads the request, never answers
  /drop               200, Content-Length 100000, 1000 bytes, then the connection closes
  /endless            200, no length: 64 KiB blocks for as long as the client reads
  /garbage            a reply that is not HTTP
  /echo               any method: the request described (see below), status 200
  /echo/<n>           the same with status n
  /upload             multipart POST: one line per part (see below)
  /upload/<n>         the same with status n

Echo answer: "method <m>\npath <p>\n", one "header <Name>: <value>\n" line per
request header, "length <n>\n", then an empty line and the request body.
Upload answer: per part "part name=<n> filename=<f> type=<t> length=<l>
fnv=<8 hex digits> value=<contents when shorter than 200 bytes>\n".
"""

import os
import re
import socket
import ssl
import subprocess
import sys
import tempfile
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


def fnv1a(data):
    h = 0x811C9DC5
    for b in data:
        h ^= b
        h = (h * 0x01000193) & 0xFFFFFFFF
    return h


def pattern(n):
    block = bytes(i % 251 for i in range(251))
    return (block * (n // 251 + 1))[:n]


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):
        pass

    def send_body(self, status, body, content_type="text/plain", extra=None):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        for name, value in (extra or []):
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(body)
        self.close_connection = True

    def read_body(self):
        length = int(self.headers.get("Content-Length", "0") or "0")
        data = b""
        while len(data) < length:
            chunk = self.rfile.read(min(65536, length - len(data)))
            if not chunk:
                break
            data += chunk
        return data

    def do_any(self):
        body = self.read_body()
        path = self.path.split("?", 1)[0]
        m = re.fullmatch(r"/(\w+)(?:/(\d+))?", path)
        name, number = (m.group(1), m.group(2)) if m else ("", None)
        if name == "hello":
            self.send_body(200, b"hello from the test server")
        elif name == "empty":
            self.send_body(200, b"")
        elif name == "nocontent":
            self.send_response(204)
            self.send_header("Connection", "close")
            self.end_headers()
            self.close_connection = True
        elif name == "status" and number:
            self.send_body(int(number), b"status %s page" % number.encode())
        elif name == "redirect":
            self.send_body(302, b"moved", extra=[("Location", "/hello")])
        elif name == "big" and number:
            self.send_big(int(number))
        elif name == "slowbody":
            self.send_slow()
        elif name == "stall":
            self.send_stall()
        elif name == "silent":
            time.sleep(60)
            self.close_connection = True
        elif name == "drop":
            self.send_drop()
        elif name == "endless":
            self.send_endless()
        elif name == "garbage":
            self.wfile.write(b"\x00\xffthis is not an HTTP reply\r\n\r\n")
            self.close_connection = True
        elif name == "echo":
            self.send_echo(int(number) if number else 200, body)
        elif name == "upload":
            self.send_upload(int(number) if number else 200, body)
        else:
            self.send_body(404, b"no such page")

    do_GET = do_POST = do_PUT = do_DELETE = do_PATCH = do_any

    def send_big(self, n):
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(n))
        self.send_header("Connection", "close")
        self.end_headers()
        data = pattern(n)
        for start in range(0, n, 1 << 16):
            self.wfile.write(data[start:start + (1 << 16)])
        self.close_connection = True

    def send_slow(self):
        self.send_response(200)
        self.send_header("Content-Length", "40")
        self.send_header("Connection", "close")
        self.end_headers()
        for i in range(10):
            self.wfile.write(b"slow")
            self.wfile.flush()
            time.sleep(0.1)
        self.close_connection = True

    def send_stall(self):
        self.send_response(200)
        self.send_header("Content-Length", "1000000")
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(b"x" * 100)
        self.wfile.flush()
        time.sleep(60)
        self.close_connection = True

    def send_endless(self):
        self.send_response(200)
        self.send_header("Connection", "close")
        self.end_headers()
        block = b"e" * (1 << 16)
        try:
            while True:
                self.wfile.write(block)
        except OSError:
            pass
        self.close_connection = True

    def send_drop(self):
        self.send_response(200)
        self.send_header("Content-Length", "100000")
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(b"d" * 1000)
        self.wfile.flush()
        try:
            self.connection.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.close_connection = True

    def send_echo(self, status, body):
        lines = ["method %s" % self.command, "path %s" % self.path]
        for name, value in self.headers.items():
            lines.append("header %s: %s" % (name, value))
        lines.append("length %d" % len(body))
        text = ("\n".join(lines) + "\n\n").encode("latin-1") + body
        self.send_body(status, text)

    def send_upload(self, status, body):
        ctype = self.headers.get("Content-Type", "")
        m = re.search(r"boundary=(\S+)", ctype)
        if not ctype.startswith("multipart/form-data") or not m:
            self.send_body(400, b"not a multipart form")
            return
        boundary = m.group(1).strip('"').encode("latin-1")
        out = []
        for chunk in body.split(b"--" + boundary)[1:-1]:
            if chunk.startswith(b"\r\n"):
                chunk = chunk[2:]
            if chunk.endswith(b"\r\n"):
                chunk = chunk[:-2]
            head, _, contents = chunk.partition(b"\r\n\r\n")
            head = head.decode("latin-1")
            name = re.search(r'\bname="([^"]*)"', head)
            filename = re.search(r'\bfilename="([^"]*)"', head)
            ptype = re.search(r"(?im)^content-type:\s*(\S+)", head)
            line = "part name=%s filename=%s type=%s length=%d fnv=%08x" % (
                name.group(1) if name else "",
                filename.group(1) if filename else "",
                ptype.group(1) if ptype else "",
                len(contents), fnv1a(contents))
            if len(contents) < 200:
                line += " value=" + contents.decode("latin-1")
            out.append(line)
        self.send_body(status, ("\n".join(out) + "\n").encode("latin-1"))


class QuietServer(ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # Clients that hang up early are part of the tests.
        pass


def make_certificate(folder):
    key = os.path.join(folder, "key.pem")
    cert = os.path.join(folder, "cert.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes",
                    "-keyout", key, "-out", cert, "-days", "2", "-subj", "/CN=localhost",
                    "-addext", "subjectAltName=DNS:localhost",
                    "-addext", "basicConstraints=critical,CA:TRUE"],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return key, cert


def main():
    tls = "--tls" in sys.argv
    server = QuietServer(("127.0.0.1", 0), Handler)
    line = "PORT %d" % server.server_address[1]
    folder = None
    if tls:
        folder = tempfile.mkdtemp(prefix="http-test-")
        key, cert = make_certificate(folder)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
        line += " CERT %s" % cert
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print(line, flush=True)
    try:
        sys.stdin.read()
    finally:
        if folder:
            for name in os.listdir(folder):
                os.unlink(os.path.join(folder, name))
            os.rmdir(folder)
    os._exit(0)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""An HTTP proxy for tests only: CONNECT tunnels and absolute-form requests.

Listens on 127.0.0.1 with an ephemeral port and prints "PORT <n>" on stdout.
With --user and --password it demands basic authentication and answers 407
to a request without the right credentials. Every request is recorded as one
JSON line appended to --record: method, target, whether credentials were sent
and whether they were right.
"""
import argparse
import base64
import json
import socket
import socketserver
import sys
import threading
import urllib.parse

record_lock = threading.Lock()


def pump(source, target):
    try:
        while True:
            data = source.recv(65536)
            if not data:
                break
            target.sendall(data)
    except OSError:
        pass
    try:
        target.shutdown(socket.SHUT_WR)
    except OSError:
        pass


def relay(a, b):
    other = threading.Thread(target=pump, args=(b, a), daemon=True)
    other.start()
    pump(a, b)
    other.join(30)


class Handler(socketserver.BaseRequestHandler):
    def read_head(self):
        data = b""
        while b"\r\n\r\n" not in data:
            chunk = self.request.recv(65536)
            if not chunk:
                return None, b""
            data += chunk
        head, _, rest = data.partition(b"\r\n\r\n")
        return head.decode("latin-1").split("\r\n"), rest

    def reply(self, status, extra=""):
        self.request.sendall(("HTTP/1.1 %s\r\n%sContent-Length: 0\r\nConnection: close\r\n\r\n"
                              % (status, extra)).encode("latin-1"))

    def handle(self):
        lines, rest = self.read_head()
        if not lines:
            return
        method, target, version = (lines[0].split(" ") + ["", ""])[:3]
        headers = []
        credentials = None
        for line in lines[1:]:
            name, _, value = line.partition(":")
            if name.strip().lower() == "proxy-authorization":
                credentials = value.strip()
            elif name.strip().lower() != "proxy-connection":
                headers.append(line)

        expected = None
        if self.server.user is not None:
            token = base64.b64encode(("%s:%s" % (self.server.user, self.server.password))
                                     .encode("utf-8")).decode("ascii")
            expected = "Basic " + token
        authorized = expected is None or credentials == expected
        with record_lock:
            with open(self.server.record, "a", encoding="utf-8") as f:
                f.write(json.dumps({"method": method, "target": target,
                                    "credentials_sent": credentials is not None,
                                    "authorized": authorized}) + "\n")
        if not authorized:
            self.reply("407 Proxy Authentication Required",
                       'Proxy-Authenticate: Basic realm="test proxy"\r\n')
            return

        if method == "CONNECT":
            host, _, port = target.rpartition(":")
            first = b""
        else:
            url = urllib.parse.urlsplit(target)
            host, port = url.hostname, url.port or 80
            path = url.path or "/"
            if url.query:
                path += "?" + url.query
            first = ("\r\n".join(["%s %s %s" % (method, path, version)] + headers)
                     + "\r\n\r\n").encode("latin-1")
        try:
            upstream = socket.create_connection((host, int(port)), timeout=5)
            upstream.settimeout(None)
        except (OSError, ValueError):
            self.reply("502 Bad Gateway")
            return
        with upstream:
            if method == "CONNECT":
                self.request.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")
            upstream.sendall(first + rest)
            relay(self.request, upstream)


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--record", required=True)
    parser.add_argument("--user")
    parser.add_argument("--password")
    args = parser.parse_args()

    server = Server(("127.0.0.1", 0), Handler)
    server.record = args.record
    server.user = args.user
    server.password = args.password or ""
    open(args.record, "a").close()
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())

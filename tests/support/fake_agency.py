#!/usr/bin/env python3
"""A stand-in for the tax agency's upload service, for tests only.

Listens on 127.0.0.1 with an ephemeral port and prints "PORT <n>" on stdout.
With --cert and --key it speaks HTTPS (--max-tls 1.1 limits it to old TLS
versions), otherwise plain HTTP.

Every request is recorded, before it is answered, as one JSON line appended
to --record: method, path, headers, TLS version, and the multipart parts
(name, file name, content type, headers, data in base64).

Each request is answered as the JSON file --script says when the request
arrives (the test may rewrite it between requests):
  {"action": "answer", "status": 200, "content_type": "text/xml",
   "headers": {"Location": "..."}, "body_b64": "...", "cut": 40}
                        the body's "@ARCHIVO@" becomes the name of the file
                        posted; with "cut", the whole length is announced but
                        only that many bytes are sent before the connection
                        is closed
  {"action": "never"}   read the request, then stay silent (at most 30 s)
  {"action": "close"}   read the request, then close without answering
  {"action": "accept_all"}  accept every document of the posted COT file
                        (records 02), each file under an agency number of
                        its own counting from 1000
Any action may carry "gate": a file whose existence the answer waits for
(at most 30 s), so a test can act while the client waits. What was answered
is recorded with the request (reply_b64).
A missing script answers 200 with an empty body.
"""
import argparse
import base64
import http.server
import json
import os
import socket
import ssl
import sys
import threading

stop = threading.Event()
record_lock = threading.Lock()
number_lock = threading.Lock()
next_number = [1000]


def accept_all(parts):
    """The agency's reply accepting every document of the posted file."""
    data = b""
    file_name = ""
    for part in parts or []:
        if part["name"] == "file":
            data = base64.b64decode(part["data_b64"])
            file_name = part["filename"] or ""
    lines = data.decode("cp1252").split("\r\n")
    cuit = ""
    codes = []
    for line in lines:
        fields = line.split("|")
        if fields[0] == "01" and len(fields) > 1:
            cuit = fields[1]
        elif fields[0] == "02" and len(fields) > 2:
            codes.append(fields[2])
    with number_lock:
        number = next_number[0]
        next_number[0] += 1
    body = ['<?xml version="1.0" encoding="ISO-8859-1"?>', "<TBCOMPROBANTE>",
            "<cuitEmpresa>%s</cuitEmpresa>" % cuit,
            "<numeroComprobante>%d</numeroComprobante>" % number,
            "<nombreArchivo>%s</nombreArchivo>" % file_name,
            "<codigoIntegridad>%032x</codigoIntegridad>" % number,
            '<validacionesRemitos class="list">']
    for code in codes:
        body.append("<remito><numeroUnico>%s</numeroUnico><procesado>SI</procesado></remito>" % code)
    body.append("</validacionesRemitos></TBCOMPROBANTE>")
    return "\n".join(body).encode("latin-1")


def parse_multipart(content_type, body):
    boundary = None
    for item in content_type.split(";")[1:]:
        key, _, value = item.strip().partition("=")
        if key.lower() == "boundary":
            boundary = value.strip('"')
    if not boundary:
        return None
    delimiter = b"--" + boundary.encode("latin-1")
    parts = []
    chunks = body.split(b"\r\n" + delimiter)
    # The first chunk starts with the delimiter itself; the last is "--" and the epilogue.
    first = chunks[0]
    if not first.startswith(delimiter):
        return None
    chunks[0] = first[len(delimiter):]
    for chunk in chunks:
        if chunk.startswith(b"--"):
            break
        if not chunk.startswith(b"\r\n"):
            return None
        head, sep, data = chunk[2:].partition(b"\r\n\r\n")
        if not sep:
            return None
        headers = []
        for line in head.split(b"\r\n"):
            name, _, value = line.partition(b":")
            headers.append([name.decode("latin-1").strip(), value.decode("latin-1").strip()])
        part = {"headers": headers, "name": None, "filename": None, "content_type": None,
                "data_b64": base64.b64encode(data).decode("ascii")}
        for name, value in headers:
            if name.lower() == "content-disposition":
                for item in value.split(";")[1:]:
                    key, _, val = item.strip().partition("=")
                    val = val.strip()
                    if val.startswith('"') and val.endswith('"'):
                        val = val[1:-1]
                    if key.lower() in ("name", "filename"):
                        part[key.lower()] = val
            elif name.lower() == "content-type":
                part["content_type"] = value
        parts.append(part)
    return parts


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def read_body(self):
        if self.headers.get("Transfer-Encoding", "").lower() == "chunked":
            body = b""
            while True:
                size = int(self.rfile.readline().split(b";")[0].strip(), 16)
                if size == 0:
                    while self.rfile.readline() not in (b"\r\n", b"\n", b""):
                        pass
                    return body
                body += self.rfile.read(size)
                self.rfile.readline()
        length = int(self.headers.get("Content-Length", "0") or 0)
        return self.rfile.read(length)

    def handle_any(self):
        body = self.read_body()
        content_type = self.headers.get("Content-Type", "")
        try:
            with open(self.server.script, "r", encoding="utf-8") as f:
                script = json.load(f)
        except (OSError, ValueError):
            script = {}
        action = script.get("action", "answer")
        parts = parse_multipart(content_type, body) \
            if content_type.lower().startswith("multipart/form-data") else None
        if action == "accept_all":
            reply = accept_all(parts)
        else:
            reply = base64.b64decode(script.get("body_b64", ""))
            posted = [p["filename"] for p in parts or [] if p["name"] == "file" and p["filename"]]
            if posted:
                reply = reply.replace(b"@ARCHIVO@", posted[0].encode("latin-1"))
        entry = {
            "method": self.command,
            "path": self.path,
            "tls": self.connection.version() if isinstance(self.connection, ssl.SSLSocket) else "",
            "headers": [[k, v] for k, v in self.headers.items()],
            "body_b64": base64.b64encode(body).decode("ascii"),
            "parts": parts,
            "reply_b64": base64.b64encode(reply).decode("ascii") if action in ("answer", "accept_all") else "",
        }
        with record_lock:
            with open(self.server.record, "a", encoding="utf-8") as f:
                f.write(json.dumps(entry) + "\n")

        gate = script.get("gate")
        if gate:
            for _ in range(300):
                if os.path.exists(gate) or stop.is_set():
                    break
                stop.wait(0.1)
        if action == "never":
            stop.wait(30)
            self.close_connection = True
            return
        if action == "close":
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_RDWR)
            return
        self.send_response(int(script.get("status", 200)))
        self.send_header("Content-Type", script.get("content_type", "text/xml"))
        for name, value in script.get("headers", {}).items():
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(reply)))
        self.send_header("Connection", "close")
        self.end_headers()
        cut = script.get("cut")
        if cut is not None:
            self.wfile.write(reply[:int(cut)])
            self.wfile.flush()
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_RDWR)
            return
        self.wfile.write(reply)
        self.close_connection = True

    do_POST = handle_any
    do_GET = handle_any
    do_PUT = handle_any


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    tls = None

    def finish_request(self, request, client_address):
        # The handshake runs in the connection's own thread, so a client that
        # rejects the certificate never holds up the others.
        if self.tls is not None:
            try:
                request = self.tls.wrap_socket(request, server_side=True)
            except (ssl.SSLError, OSError):
                return
        try:
            super().finish_request(request, client_address)
        finally:
            if self.tls is not None:
                request.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--record", required=True)
    parser.add_argument("--script", required=True)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--max-tls")
    args = parser.parse_args()

    server = Server(("127.0.0.1", 0), Handler)
    server.record = args.record
    server.script = args.script
    if args.cert:
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(args.cert, args.key)
        if args.max_tls == "1.1":
            ctx.set_ciphers("DEFAULT:@SECLEVEL=0")
            ctx.minimum_version = ssl.TLSVersion.TLSv1
            ctx.maximum_version = ssl.TLSVersion.TLSv1_1
        server.tls = ctx
    open(args.record, "a").close()
    print("PORT %d" % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    finally:
        stop.set()


if __name__ == "__main__":
    sys.exit(main())

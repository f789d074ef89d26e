#!/usr/bin/python3
"""HTTP server for the network tests on 127.0.0.1, a free port.

Prints "PORT <n>" once it listens, then serves until killed.
  /utf8          200, "São Paulo – Sé" in UTF-8, declared so
  /latin1        200, "Região Sé" in ISO-8859-1, declared so
  /nocharset     200, ISO-8859-1 bytes, Content-Type without a charset
  /status/<n>    reply <n> with a short body
  /slow/<s>      waits <s> seconds, then 200
  /echo...       200, JSON of the request line's path and query as sent and
                 the request headers
  /gateway...    200 "OK", a stand-in for an SMS gateway; 500 instead when the
                 query ends with a text given by --fail-ending (repeatable)
  --record FILE  every request's path and query, exactly as sent, appended to
                 FILE as one JSON string a line, before it is answered
"""
import argparse
import json
import sys
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def reply(self, status, content_type, body):
        self.send_response(status)
        if content_type:
            self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        try:
            self.answer()
        except (BrokenPipeError, ConnectionResetError):
            pass  # the client gave up waiting, as the time-out tests do

    def answer(self):
        path = self.path
        if self.server.record:
            with open(self.server.record, "a", encoding="utf-8") as out:
                out.write(json.dumps(path) + "\n")
        if path == "/utf8":
            self.reply(200, "text/plain; charset=utf-8", "São Paulo – Sé".encode("utf-8"))
        elif path == "/latin1":
            self.reply(200, 'text/xml; charset="ISO-8859-1"', "Região Sé".encode("latin-1"))
        elif path == "/nocharset":
            self.reply(200, "text/plain", "Região".encode("latin-1"))
        elif path.startswith("/status/"):
            status = int(path.split("/")[2])
            self.reply(status, "text/plain", b"status body")
        elif path.startswith("/slow/"):
            time.sleep(float(path.split("/")[2]))
            self.reply(200, "text/plain", b"late")
        elif path.startswith("/gateway"):
            failed = any(path.endswith(ending) for ending in self.server.fail_endings)
            self.reply(500 if failed else 200, "text/plain", b"ERRO" if failed else b"OK")
        elif path.startswith("/echo"):
            body = json.dumps({"path": path, "headers": dict(self.headers.items())})
            self.reply(200, "application/json", body.encode("utf-8"))
        else:
            self.reply(404, "text/plain", b"not found")

    def log_message(self, format, *args):
        pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--record")
    parser.add_argument("--fail-ending", action="append", default=[])
    args = parser.parse_args()
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    server.record = args.record
    server.fail_endings = args.fail_ending
    print(f"PORT {server.server_address[1]}", flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""A stand-in for the postal-code service on 127.0.0.1 (port chosen by the
system, printed as "PORT <n>"). The CEP asked for picks the answer; every
request's path and headers go, one JSON line each, to the log file given as
the first argument."""
import json
import sys
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlsplit

LOG = sys.argv[1]


def xml(street_type, street, district, city, state, declaration):
    return (declaration + "<webservicecep><resultado>1</resultado>"
            f"<tipo_logradouro>{street_type}</tipo_logradouro><logradouro>{street}</logradouro>"
            f"<bairro>{district}</bairro><cidade>{city}</cidade><uf>{state}</uf></webservicecep>")


FULL = ("Rua", "das Flores", "Jardim São João", "São Paulo", "SP")
ANSWERS = {
    # cep: (status, content type, body bytes)
    "01001-000": (200, "text/xml", xml(*FULL, '<?xml version="1.0" encoding="iso-8859-1"?>').encode("latin-1")),
    "20000000": (200, "text/xml; charset=iso-8859-1",
                 xml(*FULL, '<?xml version="1.0" encoding="UTF-8"?>').encode("utf-8")),
    "30000000": (200, "text/xml", xml(*FULL, "").encode("latin-1")),
    "31000000": (200, "text/xml; charset=utf-8", xml(*FULL, "").encode("utf-8")),
    "40400000": (404, "text/html", b"<html>not found</html>"),
    "50000000": (500, "text/html", b"<html>oops</html>"),
    "60000000": (200, "text/html", b"<html><body>CEP invalido"),
    "70000000": (200, "text/xml", xml("", "", "", "", "", "").encode("latin-1")),
    "90000000": (200, "text/xml", xml("", "", "", "Maricá", "RJ", "").encode("latin-1")),
    "91000000": (200, "text/xml",
                 xml("Avenida", "Presidente Juscelino Kubitschek de Oliveira e mais um nome comprido",
                     "Centro", "Belo Horizonte", "mg", "").encode("latin-1")),
}


class Handler(BaseHTTPRequestHandler):
    def do_GET(self):
        with open(LOG, "a", encoding="utf-8") as log:
            log.write(json.dumps({"path": self.path, "headers": dict(self.headers)}) + "\n")
        cep = parse_qs(urlsplit(self.path).query).get("cep", [""])[0]
        if cep == "80000000":
            time.sleep(15)
        status, content_type, body = ANSWERS.get(cep, (200, "text/xml", xml("", "", "", "", "", "").encode()))
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
print("PORT", server.server_address[1], flush=True)
server.serve_forever()

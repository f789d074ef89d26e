#!/usr/bin/python3
"""SMTP server for the network tests: aiosmtpd on 127.0.0.1, a free port.

Prints "PORT <n>" once it listens, then serves until killed. Each message
received is written to the spool folder as <n>.json: the envelope sender and
recipients, the client's port (one port = one connection) and the raw message.
  --spool DIR                     where received messages go
  --mode starttls|implicit|plain  STARTTLS offered and required before AUTH;
                                  TLS from the first byte; or no TLS at all
  --cert FILE --key FILE          the server's certificate (TLS modes)
  --user NAME --password WORD     the one account AUTH accepts
  --refuse ADDRESS                RCPT TO this address gets 550 (repeatable)
  --reject-message ADDRESS        a message to this address is refused after
                                  DATA with 554 (repeatable)
  --silent                        accept connections and never say a word
"""
import argparse
import asyncio
import json
import logging
import os
import socket
import ssl
import sys
import warnings

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


class Spool:
    def __init__(self, folder, refused, rejected):
        self.folder = folder
        self.refused = {a.lower() for a in refused}
        self.rejected = {a.lower() for a in rejected}
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.lower() in self.refused:
            return "550 5.1.1 Mailbox unavailable"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if any(a.lower() in self.rejected for a in envelope.rcpt_tos):
            return "554 5.7.1 Message rejected"
        self.count += 1
        record = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "peer_port": session.peer[1],
            "authenticated": bool(session.authenticated),
            "content": envelope.original_content.decode("latin-1"),
        }
        final = os.path.join(self.folder, f"{self.count}.json")
        with open(final + ".part", "w", encoding="utf-8") as out:
            json.dump(record, out)
        os.rename(final + ".part", final)
        return "250 Message accepted for delivery"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--spool", required=True)
    parser.add_argument("--mode", choices=["starttls", "implicit", "plain"], default="starttls")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--user", default="")
    parser.add_argument("--password", default="")
    parser.add_argument("--refuse", action="append", default=[])
    parser.add_argument("--reject-message", action="append", default=[])
    parser.add_argument("--silent", action="store_true")
    args = parser.parse_args()
    # aiosmtpd's own warnings (AUTH without TLS on the plain test server,
    # deprecations) are not test results.
    warnings.simplefilter("ignore")
    logging.getLogger("mail.log").setLevel(logging.CRITICAL)

    if args.silent:
        listener = socket.socket()
        listener.bind(("127.0.0.1", 0))
        listener.listen(16)  # the kernel completes connections; nobody answers
        print(f"PORT {listener.getsockname()[1]}", flush=True)
        while True:
            asyncio.run(asyncio.sleep(3600))

    context = None
    if args.mode != "plain":
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args.cert, args.key)

    def authenticate(server, session, envelope, mechanism, auth_data):
        if (isinstance(auth_data, LoginPassword)
                and auth_data.login.decode() == args.user
                and auth_data.password.decode() == args.password):
            return AuthResult(success=True)
        # handled=False: aiosmtpd itself sends the 535 reply
        return AuthResult(success=False, handled=False)

    spool = Spool(args.spool, args.refuse, args.reject_message)
    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)

    def factory():
        return SMTP(spool,
                    hostname="localhost",
                    tls_context=context if args.mode == "starttls" else None,
                    require_starttls=args.mode == "starttls",
                    authenticator=authenticate,
                    auth_required=bool(args.user),
                    auth_require_tls=args.mode == "starttls",
                    loop=loop)

    # Controller cannot listen on port 0 in this aiosmtpd; a plain server can.
    server = loop.run_until_complete(loop.create_server(
        factory, host="127.0.0.1", port=0,
        ssl=context if args.mode == "implicit" else None))
    print(f"PORT {server.sockets[0].getsockname()[1]}", flush=True)
    loop.run_forever()


if __name__ == "__main__":
    sys.exit(main())

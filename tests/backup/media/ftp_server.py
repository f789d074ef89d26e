#!/usr/bin/python3
"""FTP server for the media tests: pyftpdlib on 127.0.0.1, a free port.

Prints "PORT <n>" once it listens, then serves until killed.
  --root DIR --user NAME --password WORD   the one account and its folder
  --no-password        USER alone logs in (reply 230), as some servers do
  --long-banner        a greeting long enough to come as a multi-line reply
  --fail-after BYTES   uploads fail after that many bytes (reply 426)
  --pasv-host ADDR     the host the PASV reply names (the data port stays here)
"""
import argparse
import errno
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


class QuotaFile:
    """File wrapper that runs out of space after a number of bytes."""

    def __init__(self, inner, allowed):
        self._inner = inner
        self._allowed = allowed

    def write(self, data):
        if len(data) > self._allowed:
            raise OSError(errno.ENOSPC, "No space left on device")
        self._allowed -= len(data)
        return self._inner.write(data)

    def __getattr__(self, name):
        return getattr(self._inner, name)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", default="")
    parser.add_argument("--no-password", action="store_true")
    parser.add_argument("--long-banner", action="store_true")
    parser.add_argument("--fail-after", type=int, default=-1)
    parser.add_argument("--pasv-host", default="")
    args = parser.parse_args()

    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.root, perm="elradfmwMT")

    class Filesystem(AbstractedFS):
        def open(self, filename, mode):
            handle = super().open(filename, mode)
            if args.fail_after >= 0 and "w" in mode:
                return QuotaFile(handle, args.fail_after)
            return handle

    class Handler(FTPHandler):
        def ftp_USER(self, line):
            if not args.no_password:
                return super().ftp_USER(line)
            self.username = line
            self.handle_auth_success(authorizer.get_home_dir(line), "", "Logged in.")

    Handler.authorizer = authorizer
    Handler.abstracted_fs = Filesystem
    Handler.auth_failed_timeout = 0
    Handler.passive_ports = None
    if args.long_banner:
        Handler.banner = "Welcome to the media test server. " * 4
    if args.pasv_host:
        Handler.masquerade_address = args.pasv_host

    server = FTPServer(("127.0.0.1", 0), Handler)
    print("PORT %d" % server.address[1], flush=True)
    server.serve_forever(timeout=0.2)


if __name__ == "__main__":
    sys.exit(main())

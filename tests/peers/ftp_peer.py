#!/usr/bin/python3
"""A real FTP server on 127.0.0.1 for the update tests, built on pyftpdlib (Debian's python3-pyftpdlib).

Serves the folder --root, read only, to the one account --user/--password. With --cert and --key it
offers explicit TLS (AUTH TLS) and requires it on the control and the data connections before the
login; with --no-tls it offers none.

Talks to the test through stdout, one JSON object per line:
  {"ready": port}          once listening (on a port the system picks)
  {"command": "USER"}      each FTP command verb as it arrives (never its argument)
  {"sent": "name"}         each file sent completely
Exits when stdin closes or after --lifetime seconds, so a test that dies never leaves it behind.

A refused login is answered the way chatty servers do, naming the login and the password: the tests
check that the client keeps both out of what it shows.
"""

import argparse
import json
import logging
import os
import select
import sys
import time

from pyftpdlib.authorizers import AuthenticationFailed, DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, TLS_DTPHandler, TLS_FTPHandler
from pyftpdlib.servers import FTPServer


def emit(obj):
    sys.stdout.write(json.dumps(obj) + "\n")
    sys.stdout.flush()


class ChattyAuthorizer(DummyAuthorizer):
    def validate_authentication(self, username, password, handler):
        try:
            super().validate_authentication(username, password, handler)
        except AuthenticationFailed:
            raise AuthenticationFailed(f"Login incorrect for {username} with password {password}")


class HandshakeFirstDTPHandler(TLS_DTPHandler):
    """pyftpdlib 1.5.7 drops a protected data connection whose client starts TLS before it sends the
    transfer command, as curl does: it treats the early ClientHello as a hang-up. Reading it is the
    handshake."""

    def readable(self):
        return self._ssl_accepting or super().readable()


def reporting(base):
    class Reporting(base):
        def pre_process_command(self, line, cmd, arg):
            emit({"command": cmd})
            return super().pre_process_command(line, cmd, arg)

        def on_file_sent(self, file):
            emit({"sent": os.path.basename(file)})

    return Reporting


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--no-tls", action="store_true", help="offer no TLS; the login goes in clear text")
    parser.add_argument("--lifetime", type=float, default=120)
    args = parser.parse_args()
    if not args.no_tls and not (args.cert and args.key):
        parser.error("--cert and --key are needed unless --no-tls")

    logging.basicConfig(level=logging.CRITICAL)
    logging.getLogger("pyftpdlib").setLevel(logging.CRITICAL)

    authorizer = ChattyAuthorizer()
    authorizer.add_user(args.user, args.password, args.root, perm="elr")
    if args.no_tls:
        handler = reporting(FTPHandler)
    else:
        handler = reporting(TLS_FTPHandler)
        handler.certfile = args.cert
        handler.keyfile = args.key
        handler.tls_control_required = True
        handler.tls_data_required = True
        handler.dtp_handler = HandshakeFirstDTPHandler
    handler.authorizer = authorizer
    handler.banner = "Kelvor test FTP peer ready"

    server = FTPServer(("127.0.0.1", 0), handler)
    emit({"ready": server.address[1]})
    deadline = time.monotonic() + args.lifetime
    try:
        while time.monotonic() < deadline:
            server.serve_forever(timeout=0.2, blocking=False, handle_exit=False)
            readable, _, _ = select.select([sys.stdin], [], [], 0)
            if readable and not os.read(sys.stdin.fileno(), 4096):
                break
    finally:
        server.close_all()


if __name__ == "__main__":
    main()

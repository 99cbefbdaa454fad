#!/usr/bin/python3
"""A real SMTP server on 127.0.0.1 for the network tests, built on aiosmtpd (Debian's python3-aiosmtpd).

Talks to the test through stdout, one JSON object per line:
  {"ready": port}                      once listening (port 0 asks the system for a free one)
  {"command": "EHLO"}                  each SMTP command verb as it arrives (never its arguments)
  {"mail_from": ..., "rcpt_tos": [...], "from": {...}, "to": [...], "subject": ..., "body_b64": ...,
   "attachments": [{"filename": ..., "filename_fallback": ..., "data_b64": ...}], "auth_user": ...}
                                       each message accepted
Exits when stdin closes or after --lifetime seconds, so a test that dies never leaves it behind.

With --sink (for bench/mail-send.sh) the message is taken in large reads, not parsed, and only
{"mail_from": ..., "size": bytes between the 354 and the final dot} is printed; there is no size limit.

--resize-on-data PATH --resize-to BYTES cuts or extends that file when DATA comes, before the 354
goes out: an attachment that changes while the client sends it.

Replies to AUTH name the login, and a refused one also the password, the way chatty servers echo
them: the tests check that the transport keeps both out of what it shows.
"""

import argparse
import asyncio
import base64
import email
import json
import logging
import os
import re
import ssl
import sys
import warnings
from email import policy
from email.header import decode_header, make_header
from email.utils import getaddresses

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


def emit(obj):
    sys.stdout.write(json.dumps(obj) + "\n")
    sys.stdout.flush()


def b64(data):
    return base64.b64encode(data or b"").decode("ascii")


# The plain `filename="..."` parameter, read from the raw header: Python's parser merges it with
# `filename*`, and the test wants to see the fallback a client without RFC 2231 shows.
FALLBACK = re.compile(r'(?:^|;)\s*filename\s*=\s*"((?:[^"\\]|\\.)*)"', re.IGNORECASE)


def fallback_name(part):
    for name, value in part.raw_items():
        if name.lower() == "content-disposition":
            match = FALLBACK.search(str(value).replace("\r\n", ""))
            if match:
                return re.sub(r"\\(.)", r"\1", match.group(1))
    return None


def mailboxes(msg, field):
    """The mailboxes of a raw address header, names decoded as RFC 2047 says: policy.default's phrase
    parser keeps the space between two encoded words of a long name, which the RFC drops."""
    raw = [str(value).replace("\r", "").replace("\n", "") for name, value in msg.raw_items() if name.lower() == field]
    return [{"name": str(make_header(decode_header(name))), "address": addr} for name, addr in getaddresses(raw)]


def describe(envelope, session):
    msg = email.message_from_bytes(envelope.original_content, policy=policy.default)
    body = msg.get_body(preferencelist=("plain",))
    attachments = [
        {
            "filename": part.get_filename(),
            "filename_fallback": fallback_name(part),
            "data_b64": b64(part.get_payload(decode=True)),
        }
        for part in msg.iter_attachments()
    ]
    return {
        "mail_from": envelope.mail_from,
        "rcpt_tos": list(envelope.rcpt_tos),
        "from": (mailboxes(msg, "from") or [None])[0],
        "to": mailboxes(msg, "to"),
        "subject": str(msg["Subject"]) if msg["Subject"] is not None else None,
        "date": str(msg["Date"]) if msg["Date"] is not None else None,
        "message_id": str(msg["Message-ID"]) if msg["Message-ID"] is not None else None,
        "body_b64": b64(body.get_payload(decode=True)) if body is not None else None,
        "attachments": attachments,
        "auth_user": getattr(session, "peer_auth_user", None),
    }


class Handler:
    def __init__(self, args):
        self.args = args

    async def handle_EHLO(self, server, session, envelope, hostname, responses):
        if self.args.stall:
            await asyncio.sleep(self.args.stall)
        session.host_name = hostname
        return responses

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if self.args.reject_rcpt and address.lower() == self.args.reject_rcpt.lower():
            return f"550 5.1.1 <{address}>: Recipient address rejected"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        # Printed before the 250 goes out, so a test that sees the send succeed finds it already.
        emit(describe(envelope, session))
        return "250 2.0.0 Message accepted"


def make_authenticator(args):
    def authenticate(server, session, envelope, mechanism, auth_data):
        if not isinstance(auth_data, LoginPassword):
            return AuthResult(success=False, handled=False)
        login = auth_data.login.decode("utf-8", "replace")
        password = auth_data.password.decode("utf-8", "replace")
        if args.user is not None and login == args.user and password == args.password:
            session.peer_auth_user = login
            return AuthResult(success=True, auth_data=auth_data,
                              message=f"235 2.7.0 Authentication successful for {login}")
        return AuthResult(success=False, handled=False,
                          message=f"535 5.7.8 Authentication failed for {login} with password {password}")

    return authenticate


class LoggingSMTP(SMTP):
    """Reports every command verb, so a test can tell that AUTH or MAIL never came."""

    def __init__(self, handler, *args, **kwargs):
        super().__init__(handler, *args, **kwargs)
        self._smtp_methods = {verb: self._logged(verb, method, handler.args)
                              for verb, method in self._smtp_methods.items()}

    @staticmethod
    def _logged(verb, method, args):
        async def call(arg):
            emit({"command": verb})
            if verb == "DATA" and args.resize_on_data:
                os.truncate(args.resize_on_data, args.resize_to)
            return await method(arg)

        return call


class SinkSMTP(LoggingSMTP):
    """Takes DATA in large reads and counts it: aiosmtpd's own loop reads line by line, which costs
    more CPU than the clients a bench compares."""

    async def smtp_DATA(self, arg):
        if await self.check_helo_needed() or await self.check_auth_needed("DATA"):
            return
        if not self.envelope.rcpt_tos:
            await self.push("503 Error: need RCPT command")
            return
        await self.push("354 End data with <CR><LF>.<CR><LF>")
        # The data starts at a line start, as if after a CR LF; `base` is where `tail` starts in it.
        tail, base, received = b"\r\n", -2, 0
        while True:
            chunk = await self._reader.read(1 << 20)
            if not chunk:
                return
            window = tail + chunk
            end = window.find(b"\r\n.\r\n")
            if end >= 0:
                size = base + end + 2
                break
            received += len(chunk)
            tail = window[-4:]
            base = received - len(tail)
        emit({"mail_from": self.envelope.mail_from, "size": size})
        self._set_post_data_state()
        await self.push("250 2.0.0 Message accepted")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--no-tls", action="store_true", help="offer no STARTTLS; allow AUTH in clear text")
    parser.add_argument("--user")
    parser.add_argument("--password")
    parser.add_argument("--reject-rcpt", help="answer 550 to this recipient")
    parser.add_argument("--stall", type=float, default=0, help="seconds to hold back each EHLO reply")
    parser.add_argument("--resize-on-data", help="a file to cut or extend when DATA comes")
    parser.add_argument("--resize-to", type=int, default=0, help="its new size in bytes")
    parser.add_argument("--sink", action="store_true", help="count each message's bytes instead of parsing it")
    parser.add_argument("--lifetime", type=float, default=120)
    args = parser.parse_args()
    if not args.no_tls and not (args.cert and args.key):
        parser.error("--cert and --key are needed unless --no-tls")

    # aiosmtpd warns on stderr about AUTH without TLS, which the --no-tls cases ask for on purpose.
    warnings.simplefilter("ignore")
    logging.basicConfig(level=logging.CRITICAL)

    tls = None
    if not args.no_tls:
        tls = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        tls.load_cert_chain(args.cert, args.key)

    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    handler = Handler(args)

    def factory():
        kind, limits = (SinkSMTP, {"data_size_limit": None}) if args.sink else (LoggingSMTP, {})
        return kind(handler, tls_context=tls, auth_require_tls=tls is not None, auth_required=args.user is not None,
                    authenticator=make_authenticator(args), hostname="peer.localhost", loop=loop, **limits)

    server = loop.run_until_complete(loop.create_server(factory, host="127.0.0.1", port=0))

    def stdin_readable():
        if not os.read(sys.stdin.fileno(), 4096):
            loop.stop()

    loop.add_reader(sys.stdin.fileno(), stdin_readable)
    loop.call_later(args.lifetime, loop.stop)
    emit({"ready": server.sockets[0].getsockname()[1]})
    try:
        loop.run_forever()
    finally:
        server.close()


if __name__ == "__main__":
    main()

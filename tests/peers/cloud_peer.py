#!/usr/bin/python3
"""A stand-in for the cloud store's HTTP API v2 on 127.0.0.1, serving a folder tree for the cloud tests.

Serves (plain HTTP, standard library only):
  GET  /oauth2/authorize             sends the "browser" on to redirect_uri with code and state; keeps the
                                     PKCE challenge
  POST /oauth2/token                 authorization_code (checks client_id, redirect_uri and the verifier
                                     against the challenge, S256) and refresh_token
  POST /2/files/list_folder          {"path": "", "recursive": true}: the tree under --root, in pages of
  POST /2/files/list_folder/continue --page-size entries behind opaque cursors
  POST /2/files/download             Dropbox-API-Arg {"path": ...}; Dropbox-API-Result with content_hash
Every /2/ call needs "Authorization: Bearer <access token>"; a token older than --token-lifetime
seconds, or named by --expired-token, is answered 401 expired_access_token.

Talks to the test through stdout, one JSON object per line:
  {"ready": port}                                once listening
  {"request": "/2/files/list_folder", "method": "POST"}   each request, before its answer
  {"grant": "refresh_token", "ok": true}         each token call
  {"ack": n}                                     each command read from stdin, done
Commands on stdin, one JSON object per line, take effect before their ack:
  {"corrupt": ["/a/b.bin"]}, {"drop": [...]}, {"expire_tokens": true}, {"deny": true},
  {"forget_access_tokens": true} (every access token issued so far is answered 401 invalid_access_token),
  {"revoke_refresh_tokens": true},
  {"wrong_state": true}, {"times": {"/a/b.bin": "2024-05-01T10:00:00Z"}}, {"page_size": 2}
  {"listed": {"/a/b.bin": {"size": 10, "server_modified": null}}}  fields of a file's listing entry
                                 replaced (null: left out); its download stays as it is
  {"endless": ["/a/b.bin"]}      the download sends zeros without end, until the client goes (or 256 MiB)
  {"deep": 20000}                the listing holds one more file that many folders deep ("/d/d/.../x.bin")
  {"listing": "repeat_cursor"}   every listing page is the first one, with the same cursor and has_more;
  {"listing": "empty_pages"}     every page has no entries, a new cursor and has_more; "" lists again
  {"refuse_after": {"downloads": 3, "always": false}}  after that many downloads every access and
                                 refresh token issued so far is refused; with "always" every later one too
                                 (a sign-in still gets tokens, which are refused in turn)
  {"hold": ["/a/b.bin"]}         the next download of the file sends half its bytes (as they were when
  {"release": true}              it began), reports {"held": path} and waits for "release" (or 45 s)
  {"rename": {"/a/odd.bin": "/a/CON.txt"}}  an entry and everything below it listed under another path,
                                 and downloaded by it: names no file system of the test's could hold
Exits when stdin closes or after --lifetime seconds, so a test that dies never leaves it behind.

Fast enough for the benches: a file is read and hashed again only when its stat changes, and a download
finds its file from the last walk, walking again only when a folder on its way changed since.

Refusals echo the code, verifier or token they refuse, the way chatty servers do: the tests check that
the client keeps every secret out of what it shows.
"""

import argparse
import base64
import hashlib
import http.server
import json
import os
import secrets
import socket
import stat
import sys
import threading
import time
import urllib.parse
from datetime import datetime, timezone

BLOCK = 4 * 1024 * 1024
LOCK = threading.Lock()
OUT = threading.Lock()


def emit(obj):
    with OUT:
        sys.stdout.write(json.dumps(obj) + "\n")
        sys.stdout.flush()


# A file served at most this large is read whole and sent with its headers; a larger one goes by sendfile.
WHOLE = 1024 * 1024
# A stat taken this soon after a change may not tell the next change within the same clock tick apart:
# what it shows is not trusted later.
RECENT_NS = 1_000_000_000


def content_hash(data):
    digests = b"".join(hashlib.sha256(data[i:i + BLOCK]).digest() for i in range(0, len(data), BLOCK))
    return hashlib.sha256(digests).hexdigest()


def file_facts(full):
    """A file's rev, size and content hash, read block by block so a large file never sits in memory."""
    rev = hashlib.sha1()
    digests = []
    size = 0
    with open(full, "rb") as f:
        while block := f.read(BLOCK):
            rev.update(block)
            digests.append(hashlib.sha256(block).digest())
            size += len(block)
    return rev.hexdigest()[:16], size, hashlib.sha256(b"".join(digests)).hexdigest()


def stat_key(st):
    # ctime too: no one can set it, so a rewrite that keeps size and mtime still shows.
    return st.st_size, st.st_mtime_ns, st.st_ctime_ns, st.st_ino, st.st_dev


def b64url(data):
    return base64.urlsafe_b64encode(data).rstrip(b"=").decode("ascii")


def iso(seconds):
    return datetime.fromtimestamp(int(seconds), timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")


class State:
    def __init__(self, args):
        self.args = args
        self.page_size = args.page_size
        self.codes = {}  # code -> (challenge, redirect_uri)
        self.access = {}  # token -> time issued
        self.expired = set(args.expired_token or [])
        self.refresh = set(args.refresh_token or [])
        for token in args.access_token or []:
            self.access[token] = time.monotonic()
        self.cursors = {}  # cursor -> (entries, offset)
        self.corrupt = {p.lower() for p in args.corrupt or []}
        self.drop = {p.lower() for p in args.drop or []}
        self.deny = args.deny
        self.wrong_state = args.wrong_state
        self.listed = {}  # path_lower -> fields replaced in the listing
        self.endless = set()
        self.deep = 0
        self.listing = ""
        self.downloads = 0
        self.refuse_after = None
        self.refuse_all = False
        self.hold = set()
        self.released = threading.Event()
        self.renames = []  # (path_lower it has, path_display it is listed as)
        self.times = {}
        self.tree = Tree(args.root)
        if args.times:
            with open(args.times, encoding="utf-8") as f:
                self.times = json.load(f)

    def token_state(self, token):
        if self.refuse_all:
            return "invalid"
        if token in self.expired:
            return "expired"
        issued = self.access.get(token)
        if issued is None:
            return "invalid"
        return "expired" if time.monotonic() - issued >= self.args.token_lifetime else "valid"

    def count_download(self):
        if self.refuse_after is not None and self.downloads >= self.refuse_after.get("downloads", 0):
            self.access.clear()
            self.expired.clear()
            self.refresh.clear()
            self.refuse_all = bool(self.refuse_after.get("always"))
            self.refuse_after = None
        self.downloads += 1

    def renamed(self, path):
        """`path` (displayed) as a renaming lists it."""
        for old, new in self.renames:
            if path.lower() == old or path.lower().startswith(old + "/"):
                return new + path[len(old):]
        return path

    def original(self, wanted):
        """The path_lower a download of renamed `wanted` is for."""
        for old, new in self.renames:
            new = new.lower()
            if wanted == new or wanted.startswith(new + "/"):
                return old + wanted[len(new):]
        return wanted

    def issue(self):
        token = "sl." + secrets.token_urlsafe(32)
        self.access[token] = time.monotonic()
        return token


def entry_id(path_lower):
    return "id:" + b64url(hashlib.sha256(path_lower.encode()).digest()[:12])


def is_dir(item):
    try:
        return item.is_dir()
    except OSError:
        return False


def is_file(item):
    try:
        return item.is_file()
    except OSError:
        return False


class Tree:
    """The folder under --root as the store lists it. Used under LOCK only."""

    def __init__(self, root):
        self.root = root
        self.facts = {}  # full path -> (stat key, rev, size, content hash) of files not changed of late
        self.files = {}  # path_lower -> (full path, path_display): the file of that name the last walk met first
        self.folders = {}  # path_lower -> [(full path, stat key, or None if changed of late)], the root's ""

    def file_entry(self, full, path, st, times, since, facts):
        key = stat_key(st)
        known = self.facts.get(full)
        if known is None or known[0] != key:
            known = (key,) + file_facts(full)
        if st.st_ctime_ns < since - RECENT_NS:
            facts[full] = known
        _, rev, size, digest = known
        stamp = times.get(path) or iso(st.st_mtime)
        return {".tag": "file", "name": path.rsplit("/", 1)[1], "path_lower": path.lower(), "path_display": path,
                "id": entry_id(path.lower()), "client_modified": stamp, "server_modified": stamp, "rev": rev,
                "size": size, "is_downloadable": True, "content_hash": digest}

    def walk(self, times, parents_last):
        """The tree's entries, depth first, in name order; a folder before its items unless parents_last."""
        since = time.time_ns()
        entries = []
        files = {}
        folders = {}
        facts = {}

        def folder_seen(path_lower, full, st):
            key = stat_key(st) if st.st_ctime_ns < since - RECENT_NS else None
            folders.setdefault(path_lower, []).append((full, key))

        def visit(folder, display):
            with os.scandir(folder) as items:
                items = sorted(items, key=lambda item: item.name)
            for item in items:
                path = display + "/" + item.name
                if is_dir(item):
                    folder_seen(path.lower(), item.path, item.stat())
                    entry = {".tag": "folder", "name": item.name, "path_lower": path.lower(), "path_display": path,
                             "id": entry_id(path.lower())}
                    if not parents_last:
                        entries.append(entry)
                    visit(item.path, path)
                    if parents_last:
                        entries.append(entry)
                elif is_file(item):
                    entries.append(self.file_entry(item.path, path, item.stat(), times, since, facts))
                    files.setdefault(path.lower(), (item.path, path))

        folder_seen("", self.root, os.stat(self.root))
        visit(self.root, "")
        self.facts, self.files, self.folders = facts, files, folders
        return entries

    def folders_unchanged(self, wanted):
        # Every folder on the way, in any case, as the last walk saw it: then the same file comes first.
        parts = wanted.split("/")
        for depth in range(1, len(parts)):
            seen = self.folders.get("/".join(parts[:depth]))
            if not seen:
                return False
            for full, key in seen:
                try:
                    if key is None or stat_key(os.stat(full)) != key:
                        return False
                except OSError:
                    return False
        return True

    def find(self, wanted, times):
        """The entry and full path of the file a walk meets first with path_lower `wanted`; None if none."""
        since = time.time_ns()
        known = self.files.get(wanted)
        if known is not None and self.folders_unchanged(wanted):
            full, path = known
            try:
                st = os.stat(full)
            except OSError:
                st = None
            if st is not None and stat.S_ISREG(st.st_mode):
                return self.file_entry(full, path, st, times, since, self.facts), full
        entries = self.walk(times, False)
        entry = next((e for e in entries if e["path_lower"] == wanted and e[".tag"] == "file"), None)
        return None if entry is None else (entry, self.files[wanted][0])


def listed(state):
    """The entries a listing shows: the tree's, with the replaced fields and the deep file."""
    entries = state.tree.walk(state.times, state.args.parents_last)
    for entry in entries:
        path = state.renamed(entry["path_display"])
        if path != entry["path_display"]:
            entry.update(path_display=path, path_lower=path.lower(), name=path.rsplit("/", 1)[1])
        for field, value in state.listed.get(entry["path_lower"], {}).items():
            if value is None:
                entry.pop(field, None)
            else:
                entry[field] = value
    if state.deep > 0:
        path = "/d" * state.deep + "/x.bin"
        entries.append({".tag": "file", "name": "x.bin", "path_lower": path, "path_display": path, "id": "id:deep",
                        "server_modified": iso(0), "size": 1, "content_hash": content_hash(b"x")})
    return entries


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "CloudPeer/1"
    disable_nagle_algorithm = True
    # Buffered, so that headers and a small body leave in one segment; flushed after each request.
    wbufsize = 64 * 1024
    state = None  # set in main

    def log_message(self, *args):
        pass

    def send(self, status, body=b"", content_type="application/json", headers=()):
        if isinstance(body, (dict, list)):
            body = json.dumps(body).encode()
        elif isinstance(body, str):
            body = body.encode()
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(body)

    def error(self, status, summary, tag=None):
        self.send(status, {"error_summary": summary, "error": {".tag": tag or summary.split("/")[0]}})

    def body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length else b""

    def announce(self, method):
        # Before the answer goes out, so a test that sees the answer finds the event already.
        emit({"request": urllib.parse.urlsplit(self.path).path, "method": method, "client": self.client_address[1]})

    def do_GET(self):
        self.announce("GET")
        url = urllib.parse.urlsplit(self.path)
        if url.path == "/oauth2/authorize":
            self.authorize(urllib.parse.parse_qs(url.query))
        else:
            self.send(404, "not found", "text/plain")

    def do_POST(self):
        self.announce("POST")
        path = urllib.parse.urlsplit(self.path).path
        body = self.body()
        if path == "/oauth2/token":
            self.token(urllib.parse.parse_qs(body.decode("ascii", "replace")))
        elif path in ("/2/files/list_folder", "/2/files/list_folder/continue", "/2/files/download"):
            if path == "/2/files/download":
                with LOCK:
                    self.state.count_download()
            if self.bearer_ok():
                if path == "/2/files/download":
                    self.download(body)
                else:
                    self.list_folder(path, body)
        else:
            self.send(404, "not found", "text/plain")

    def authorize(self, query):
        one = {key: values[0] for key, values in query.items()}
        s = self.state
        problems = []
        if one.get("client_id") != s.args.app_key:
            problems.append("client_id")
        if one.get("response_type") != "code":
            problems.append("response_type")
        if one.get("code_challenge_method") != "S256" or not one.get("code_challenge"):
            problems.append("code_challenge")
        if one.get("token_access_type") != "offline":
            problems.append("token_access_type")
        redirect = one.get("redirect_uri", "")
        if not redirect.startswith("http://127.0.0.1:") or "state" not in one:
            problems.append("redirect_uri")
        if problems:
            self.send(400, "invalid request: " + ", ".join(problems), "text/plain")
            return
        with LOCK:
            state = one["state"] + ("x" if s.wrong_state else "")
            if s.deny:
                answer = {"error": "access_denied", "error_description": "The user chose not to give access.",
                          "state": state}
            else:
                code = secrets.token_urlsafe(24)
                s.codes[code] = (one["code_challenge"], redirect)
                answer = {"code": code, "state": state}
        self.send(302, "", "text/plain", [("Location", redirect + "?" + urllib.parse.urlencode(answer))])

    def token(self, form):
        one = {key: values[0] for key, values in form.items()}
        grant = one.get("grant_type")
        s = self.state
        reply = None
        with LOCK:
            if one.get("client_id") != s.args.app_key or "client_secret" in one:
                refusal = "client %s is not known" % one.get("client_id")
            elif grant == "authorization_code":
                code = one.get("code", "")
                verifier = one.get("code_verifier", "")
                challenge, redirect = s.codes.pop(code, (None, None))
                if challenge is None:
                    refusal = "code %s is not valid" % code
                elif one.get("redirect_uri") != redirect:
                    refusal = "redirect_uri does not match"
                elif not 43 <= len(verifier) <= 128 or b64url(hashlib.sha256(verifier.encode()).digest()) != challenge:
                    refusal = "code_verifier %s does not match the challenge" % verifier
                else:
                    refresh = secrets.token_urlsafe(40)
                    s.refresh.add(refresh)
                    reply = {"access_token": s.issue(), "token_type": "bearer", "expires_in": s.args.token_lifetime,
                             "refresh_token": refresh, "scope": "files.metadata.read files.content.read",
                             "uid": "4711", "account_id": "dbid:peer"}
            elif grant == "refresh_token":
                if one.get("refresh_token") in s.refresh and not s.refuse_all:
                    reply = {"access_token": s.issue(), "token_type": "bearer",
                             "expires_in": s.args.token_lifetime}
                else:
                    refusal = "refresh token %s is not valid" % one.get("refresh_token")
            else:
                refusal = "grant_type %s is not supported" % grant
        emit({"grant": grant, "ok": reply is not None})
        if reply is None:
            self.send(400, {"error": "invalid_grant", "error_description": refusal})
        else:
            self.send(200, reply)

    def bearer_ok(self):
        auth = self.headers.get("Authorization", "")
        token = auth[len("Bearer "):] if auth.startswith("Bearer ") else ""
        with LOCK:
            verdict = self.state.token_state(token)
        if verdict == "valid":
            return True
        self.error(401, verdict + "_access_token/" + token + "/..", verdict + "_access_token")
        return False

    def list_folder(self, path, body):
        s = self.state
        try:
            request = json.loads(body or b"{}")
        except ValueError:
            self.send(400, "Error in call to API function: request body could not be decoded as JSON", "text/plain")
            return
        with LOCK:
            if s.listing == "repeat_cursor":
                entries, offset = listed(s), 0
            elif path.endswith("/continue"):
                cursor = request.get("cursor")
                if cursor not in s.cursors:
                    self.error(409, "reset/..")
                    return
                entries, offset = s.cursors.pop(cursor)
            else:
                if request.get("path") != "" or request.get("recursive") is not True:
                    self.error(409, "path/not_found/..")
                    return
                entries, offset = listed(s), 0
            page = entries[offset:offset + s.page_size]
            more = offset + len(page) < len(entries)
            cursor = secrets.token_urlsafe(16)
            if s.listing == "repeat_cursor":
                cursor, more = "the-same-cursor", True
            elif s.listing == "empty_pages":
                page, more = [], True
            if more:
                s.cursors[cursor] = (entries, offset + len(page))
        self.send(200, {"entries": page, "cursor": cursor, "has_more": more})

    def download(self, body):
        s = self.state
        content_type = self.headers.get("Content-Type", "")
        if body or content_type.split(";")[0].strip() not in ("", "text/plain", "application/octet-stream"):
            self.send(400, 'Bad HTTP "Content-Type" header: "%s"' % content_type, "text/plain")
            return
        raw = self.headers.get("Dropbox-API-Arg", "")
        try:
            if any(ord(c) > 0x7e for c in raw):
                raise ValueError("not ASCII")
            wanted = json.loads(raw)["path"].lower()
        except (ValueError, KeyError, TypeError, AttributeError):
            self.send(400, 'HTTP header "Dropbox-API-Arg": could not decode input as JSON', "text/plain")
            return
        with LOCK:
            wanted = s.original(wanted)
            found = s.tree.find(wanted, s.times)
            corrupt, drop = wanted in s.corrupt, wanted in s.drop
            endless = wanted in s.endless
            held = wanted in s.hold
            s.hold.discard(wanted)
        if found is None:
            self.error(409, "path/not_found/..")
            return
        entry, full = found
        result = [("Dropbox-API-Result", json.dumps(entry))]  # json.dumps escapes non-ASCII itself
        if endless:
            self.endless_body(result)
            return
        with open(full, "rb") as f:
            size = os.fstat(f.fileno()).st_size
            if not (corrupt or drop or held) and size > WHOLE:
                self.send_file(f, size, result)
                return
            data = f.read()
        if corrupt:
            data = bytearray(data) or bytearray(b"\0")
            data[len(data) // 2] ^= 0xFF
            data = bytes(data)
        if held:
            self.held_body(data, result, entry["path_display"])
            return
        if not drop:
            self.send(200, data, "application/octet-stream", result)
            return
        # Half the bytes of a full Content-Length, then the connection goes.
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(data)))
        for name, value in result:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(data[:len(data) // 2])
        self.wfile.flush()
        self.connection.shutdown(socket.SHUT_RDWR)
        self.close_connection = True

    def held_body(self, data, headers, path):
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(data)))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(data[:len(data) // 2])
        self.wfile.flush()
        emit({"held": path})
        # Within the client's stall time (60 s), so that a test that never releases sees the body end.
        self.state.released.wait(45)
        self.wfile.write(data[len(data) // 2:])

    def send_file(self, f, size, headers):
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(size))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.flush()
        if self.connection.sendfile(f, 0, size) < size:
            self.close_connection = True  # the file shrank: the client must see the body end short

    def endless_body(self, headers):
        # No length: the body ends only when the connection does.
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Connection", "close")
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        zeros = bytes(64 * 1024)
        try:
            for _ in range(4096):  # bounded, so that a client that never stops cannot fill the disk
                self.wfile.write(zeros)
        except OSError:
            pass
        self.close_connection = True


class QuietServer(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # A connection dropped on purpose, or a client that went, is no news.
        if not isinstance(sys.exc_info()[1], (BrokenPipeError, ConnectionResetError, OSError)):
            super().handle_error(request, client_address)


def command(state, line, count):
    try:
        order = json.loads(line)
    except ValueError:
        return
    with LOCK:
        if "corrupt" in order:
            state.corrupt = {p.lower() for p in order["corrupt"]}
        if "drop" in order:
            state.drop = {p.lower() for p in order["drop"]}
        if order.get("expire_tokens"):
            state.expired.update(state.access.keys())
        if order.get("forget_access_tokens"):
            state.access.clear()
            state.expired.clear()
        if order.get("revoke_refresh_tokens"):
            state.refresh.clear()
        if "deny" in order:
            state.deny = bool(order["deny"])
        if "wrong_state" in order:
            state.wrong_state = bool(order["wrong_state"])
        if "times" in order:
            state.times = dict(order["times"])
        if "listed" in order:
            state.listed = {p.lower(): dict(fields) for p, fields in order["listed"].items()}
        if "endless" in order:
            state.endless = {p.lower() for p in order["endless"]}
        if "deep" in order:
            state.deep = max(0, int(order["deep"]))
        if "listing" in order:
            state.listing = str(order["listing"])
        if "page_size" in order:
            state.page_size = max(1, int(order["page_size"]))
        if "refuse_after" in order:
            state.refuse_after = dict(order["refuse_after"])
            state.downloads = 0
        if "hold" in order:
            state.hold = {p.lower() for p in order["hold"]}
            state.released.clear()
        if order.get("release"):
            state.released.set()
        if "rename" in order:
            state.renames = [(old.lower(), new) for old, new in order["rename"].items()]
    emit({"ack": count})


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", required=True, help="the folder served as the app folder")
    parser.add_argument("--app-key", required=True, help="the client_id the sign-in expects")
    parser.add_argument("--page-size", type=int, default=500)
    parser.add_argument("--token-lifetime", type=float, default=14400, help="seconds an access token lives")
    parser.add_argument("--refresh-token", action="append", help="a refresh token accepted from the start")
    parser.add_argument("--access-token", action="append", help="an access token valid from the start")
    parser.add_argument("--expired-token", action="append", help="an access token answered as expired")
    parser.add_argument("--times", help="JSON file: {path_display: server_modified}; else the file's mtime")
    parser.add_argument("--corrupt", action="append", help="a path whose download bytes are altered")
    parser.add_argument("--drop", action="append", help="a path whose download breaks off halfway")
    parser.add_argument("--deny", action="store_true", help="the sign-in answers access_denied")
    parser.add_argument("--wrong-state", action="store_true", help="the sign-in returns another state")
    parser.add_argument("--parents-last", action="store_true", help="list a folder after its items")
    parser.add_argument("--lifetime", type=float, default=120)
    args = parser.parse_args()
    args.page_size = max(1, args.page_size)
    Handler.state = State(args)

    server = QuietServer(("127.0.0.1", 0), Handler)

    def read_commands():
        count = 0
        for line in sys.stdin:
            count += 1
            command(Handler.state, line, count)
        server.shutdown()

    threading.Thread(target=read_commands, daemon=True).start()
    timer = threading.Timer(args.lifetime, server.shutdown)
    timer.daemon = True
    timer.start()
    emit({"ready": server.server_address[1]})
    server.serve_forever()


if __name__ == "__main__":
    main()

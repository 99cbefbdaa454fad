#!/usr/bin/env python3
"""Runs a peer for a test that cannot talk to it through pipes.

A Windows test under wine starts Linux programs, but passes them neither its pipes nor a process
handle. So the test starts this bridge instead, with a folder of its own (the channel) and the peer's
command line: the peer's stdout is CHANNEL/events itself (so what the peer printed before it answered
is there when the test has the answer), and whole lines the test appends to CHANNEL/commands go to the
peer's stdin. When CHANNEL/stop appears, the peer's stdin closes, which ends it (a peer that lingers
is killed after 5 s); CHANNEL/exited then holds its exit code. A test that dies leaves the peer to
end by itself after its own lifetime.

Usage: stdio_bridge.py CHANNEL PROGRAM [ARGUMENT...]
"""

import os
import subprocess
import sys
import time


def main():
    channel, command = sys.argv[1], sys.argv[2:]
    path = lambda name: os.path.join(channel, name)
    events = open(path("events"), "ab", buffering=0)
    peer = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=events)
    offset = 0
    while peer.poll() is None and not os.path.exists(path("stop")):
        try:
            with open(path("commands"), "rb") as commands:
                commands.seek(offset)
                data = commands.read()
        except FileNotFoundError:
            data = b""
        end = data.rfind(b"\n") + 1
        if end:
            peer.stdin.write(data[:end])
            peer.stdin.flush()
            offset += end
        time.sleep(0.02)
    try:
        peer.stdin.close()
    except OSError:
        pass
    try:
        code = peer.wait(5)
    except subprocess.TimeoutExpired:
        peer.kill()
        code = peer.wait()
    with open(path("exited.part"), "w") as exited:
        exited.write(str(code))
    os.replace(path("exited.part"), path("exited"))


if __name__ == "__main__":
    main()

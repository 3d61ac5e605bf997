#!/usr/bin/env python3
"""The viewer's guards over a real socket: the token and the Host header,
paths that leave the archive (plain and percent-encoded, absolute, through a
link), an oversized request line, 200 clients at once with bounded memory,
the archive untouched, and the exit statuses of SIGTERM and SIGINT.

Usage: viewer_guards_test.py KELDRAN EXAMPLES_DIR"""
import asyncio
import http.client
import json
import os
import signal
import socket
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from viewer_support import Viewer, archive_digest, check, make_archive  # noqa: E402


def sanitized(binary):
    """True for a program built with AddressSanitizer."""
    import subprocess
    linked = subprocess.run(["ldd", binary], capture_output=True, text=True).stdout
    return "libasan" in linked


def request(port, path, headers=None, host=None):
    """Sends `path` exactly as given (no normalising); returns status and JSON body."""
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=20)
    connection.putrequest("GET", path, skip_host=True, skip_accept_encoding=True)
    connection.putheader("Host", host if host is not None else "127.0.0.1:%d" % port)
    for name, value in (headers or {}).items():
        connection.putheader(name, value)
    connection.endheaders()
    response = connection.getresponse()
    body = response.read()
    connection.close()
    return response.status, body, response


def test_access(viewer):
    port, token = viewer.port, viewer.token
    bearer = {"Authorization": "Bearer " + token}
    cases = [
        ("no token", "/api/datasets", {}, None, 403),
        ("wrong token", "/api/datasets?token=" + "0" * len(token), {}, None, 403),
        ("wrong bearer", "/api/datasets", {"Authorization": "Bearer x" + token[1:]}, None, 403),
        ("token, foreign Host", "/api/datasets?token=" + token, {}, "attacker.example:%d" % port, 403),
        ("token, Host with another port", "/api/datasets?token=" + token, {}, "127.0.0.1:1", 403),
        ("token, no Host", "/api/datasets?token=" + token, {}, "", 403),
        ("query token", "/api/datasets?token=" + token, {}, None, 200),
        ("bearer", "/api/datasets", bearer, None, 200),
        ("localhost", "/api/datasets", bearer, "localhost:%d" % port, 200),
        ("wrong cookie", "/api/datasets", {"Cookie": "keldran_token_%d=nope" % port}, None, 403),
        ("cookie of another port", "/api/datasets", {"Cookie": "keldran_token_1=" + token}, None, 403),
        ("cookie", "/api/datasets", {"Cookie": "a=b; keldran_token_%d=%s" % (port, token)}, None, 200),
    ]
    for name, path, headers, host, wanted in cases:
        status, body, _ = request(port, path, headers, host)
        check(status == wanted, "%s: %d, not %d" % (name, status, wanted))
        if status != 200:
            check("error" in json.loads(body), name + ": no JSON error")
    # The first page sets the cookie the page's own requests carry.
    status, _, response = request(port, "/?token=" + token)
    cookie = response.getheader("Set-Cookie") or ""
    check(status == 200 and ("keldran_token_%d=%s" % (port, token)) in cookie, "no cookie: " + cookie)
    check("HttpOnly" in cookie and "SameSite=Strict" in cookie, "cookie flags: " + cookie)
    status, body, _ = request(port, "/api/datasets", bearer)
    ids = [d["id"] for d in json.loads(body)["datasets"]]
    # LINKED.DM leads outside and is not listed; CHANNELS.DM is inside, its channels are not.
    check(ids == ["CHANNELS", "SAMPLE", "sub/OTHER"], "listed %r" % ids)


def test_paths(viewer):
    bearer = {"Authorization": "Bearer " + viewer.token}
    escapes = [
        "/api/datasets/../outside/SECRET/metadata",
        "/api/datasets/sub/../../outside/SECRET/metadata",
        "/api/datasets/%2e%2e/outside/SECRET/metadata",
        "/api/datasets/%2E%2E%2Foutside%2FSECRET/metadata",
        "/api/datasets/sub%2f..%2f..%2foutside%2fSECRET/samples",
        "/api/datasets//etc/passwd/metadata",
        "/api/datasets/%2fetc%2fpasswd/metadata",
        "/api/datasets/out/SECRET/metadata",       # a link to a folder outside
        "/api/datasets/LINKED/samples",            # a header that links outside
        "/api/datasets/CHANNELS/samples",          # channel files that link outside
        "/api/datasets/.hidden/X/metadata",
        "/api/datasets/SAMPLE%00/metadata",
        "/api/datasets/SAMPLE/..%2f..%2fetc",
        "/../../etc/passwd",
        "/%2e%2e/%2e%2e/etc/passwd",
    ]
    for path in escapes:
        status, body, _ = request(viewer.port, path, bearer)
        check(status == 404, "%s: %d, not 404" % (path, status))
        check("error" in json.loads(body), path + ": no JSON error")
        check(b"secret" not in body.lower() and b"root:" not in body, path + ": leaked")
    status, _, _ = request(viewer.port, "/api/datasets/SAMPLE/samples", bearer)
    check(status == 200, "the data set itself: %d" % status)
    for path, wanted in [("/api/datasets/SAMPLE/analysis?cte=370:310", 400),
                         ("/api/datasets/SAMPLE/export.tma?layout=3", 400),
                         ("/api/datasets/SAMPLE/plot.png?width=100000", 400),
                         ("/api/datasets/SAMPLE/nothing", 404)]:
        status, body, _ = request(viewer.port, path, bearer)
        check(status == wanted and "error" in json.loads(body), "%s: %d" % (path, status))


def test_big_request(viewer):
    """A 1 MB request line and 1 MB of headers are refused, and the server goes on."""
    for head in (b"GET /" + b"a" * (1 << 20) + b" HTTP/1.1\r\nHost: x\r\n\r\n",
                 b"GET / HTTP/1.1\r\nHost: x\r\nX-Big: " + b"b" * (1 << 20) + b"\r\n\r\n"):
        sock = socket.create_connection(("127.0.0.1", viewer.port), timeout=20)
        try:
            sock.sendall(head)
        except OSError:
            pass  # the server may close before all is sent
        try:
            answer = sock.recv(200)
        except OSError:
            answer = b""
        sock.close()
        check(answer == b"" or answer.split(b" ")[1][:1] == b"4", "big request answered %r" % answer[:40])
    status, _, _ = request(viewer.port, "/api/datasets", {"Authorization": "Bearer " + viewer.token})
    check(status == 200, "no answer after a big request")


async def fetch_once(port, path, token):
    """One request on its own connection; the status, and whether the body
    is as long as its Content-Length says."""
    reader, writer = await asyncio.open_connection("127.0.0.1", port)
    try:
        writer.write(("GET %s HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nAuthorization: Bearer %s\r\n"
                      "Connection: close\r\n\r\n" % (path, port, token)).encode())
        await writer.drain()
        answer = await reader.read()
    finally:
        writer.close()
    head, _, body = answer.partition(b"\r\n\r\n")
    lines = head.decode("latin-1").split("\r\n")
    length = [int(line.split(":")[1]) for line in lines if line.lower().startswith("content-length:")]
    return int(lines[0].split(" ")[1]), length == [len(body)]


def test_many_clients(viewer, seconds=10, clients=200):
    """200 clients at once, each asking again as soon as it is answered.
    They are coroutines over one event loop, not threads: 200 Python threads
    under load left some waiting for the interpreter's lock past the end,
    so that they had never asked, and the test blamed the server."""
    paths = ["/api/datasets", "/api/datasets/SAMPLE/samples",
             "/api/datasets/SAMPLE/analysis?cte=310:370", "/api/datasets/sub/OTHER/metadata",
             "/api/datasets?token=wrong"]
    errors = []
    counts = [0] * clients
    start_rss = viewer.rss_kb()
    peak = [start_rss]

    async def client(n, deadline):
        i = n
        while True:  # at least one request each, however late it starts
            path = paths[i % len(paths)]
            i += 1
            try:
                token = "wrong" if "wrong" in path else viewer.token
                status, whole = await asyncio.wait_for(fetch_once(viewer.port, path, token), 30)
                wanted = 403 if "wrong" in path else 200
                if status != wanted or not whole:
                    errors.append("%s: %d%s" % (path, status, "" if whole else ", cut short"))
                counts[n] += 1
            except Exception as e:  # noqa: BLE001: every failure counts
                errors.append("%s: %r" % (path, e))
            if time.monotonic() >= deadline:
                return

    async def watch(deadline):
        while time.monotonic() < deadline:
            peak[0] = max(peak[0], viewer.rss_kb())
            await asyncio.sleep(0.2)

    async def all_clients():
        deadline = time.monotonic() + seconds
        await asyncio.gather(watch(deadline), *(client(n, deadline) for n in range(clients)))

    asyncio.run(all_clients())
    print("many clients: %d requests (each client answered %d to %d times), rss %d kB at the "
          "start, %d kB at the peak" % (sum(counts), min(counts), max(counts), start_rss, peak[0]))
    check(not errors, "%d errors, the first %s" % (len(errors), errors[:3]))
    check(all(c > 0 for c in counts), "a client was never answered")
    # AddressSanitizer keeps freed memory in quarantine: no bound says anything there.
    if not sanitized(sys.argv[1]):
        check(peak[0] < start_rss + 150 * 1024, "memory grew from %d to %d kB" % (start_rss, peak[0]))


def main():
    keldran, examples = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as scratch:
        root = os.path.join(scratch, "archive")
        make_archive(examples, root)
        outside = os.path.join(scratch, "outside")
        os.makedirs(outside)
        for ext in ("DM", "0", "1"):
            with open(os.path.join(examples, "SAMPLE." + ext), "rb") as f:
                data = f.read()
            with open(os.path.join(outside, "SECRET." + ext), "wb") as f:
                f.write(data)
        os.symlink(outside, os.path.join(root, "out"))
        for ext in ("DM", "0", "1"):
            os.symlink(os.path.join(outside, "SECRET." + ext), os.path.join(root, "LINKED." + ext))
        os.symlink(os.path.join(outside, "SECRET.0"), os.path.join(root, "CHANNELS.0"))
        os.symlink(os.path.join(outside, "SECRET.1"), os.path.join(root, "CHANNELS.1"))
        with open(os.path.join(examples, "SAMPLE.DM"), "rb") as f:
            with open(os.path.join(root, "CHANNELS.DM"), "wb") as out:
                out.write(f.read())
        before = archive_digest(root)
        viewer = Viewer(keldran, [root])
        try:
            test_access(viewer)
            test_paths(viewer)
            test_big_request(viewer)
            test_many_clients(viewer)
        finally:
            status = viewer.stop(signal.SIGTERM)
        check(status == 143, "SIGTERM: exit %r, not 143" % status)
        check(not viewer.process.stdout.read(), "more than one line on standard output")
        viewer = Viewer(keldran, [root])
        status = viewer.stop(signal.SIGINT)
        check(status == 130, "SIGINT: exit %r, not 130" % status)
        check(archive_digest(root) == before, "the archive changed")
    print("viewer guards: all passed")


if __name__ == "__main__":
    main()

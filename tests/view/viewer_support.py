"""Shared by the viewer's tests: an archive in a temporary folder and a
running `keldran view` over it."""
import hashlib
import os
import shutil
import signal
import subprocess
import sys
import time

# The sample name of the second data set, patched into a copy of the example.
OTHER_NAME = b"PS foil 2mm"
SAMPLE_NAME_OFFSET = 17 * 2 + 6


def make_archive(examples, root):
    """SAMPLE (the example) at the top, sub/OTHER with another sample name."""
    os.makedirs(os.path.join(root, "sub"))
    for ext in ("DM", "0", "1"):
        shutil.copy(os.path.join(examples, "SAMPLE." + ext), os.path.join(root, "SAMPLE." + ext))
        shutil.copy(os.path.join(examples, "SAMPLE." + ext), os.path.join(root, "sub", "OTHER." + ext))
    header = os.path.join(root, "sub", "OTHER.DM")
    with open(header, "r+b") as f:
        f.seek(SAMPLE_NAME_OFFSET)
        f.write(OTHER_NAME.ljust(20, b" "))


def archive_digest(root):
    """Names, sizes, times and contents of every file: the archive as it stands."""
    digest = hashlib.sha256()
    for folder, _, files in sorted(os.walk(root)):
        for name in sorted(files):
            path = os.path.join(folder, name)
            if os.path.islink(path):
                continue
            info = os.stat(path)
            digest.update(path.encode() + str((info.st_size, info.st_mtime_ns)).encode())
            with open(path, "rb") as f:
                digest.update(f.read())
    return digest.hexdigest()


class Viewer:
    """keldran view --no-browser over `roots`; url, port and token once it listens."""

    def __init__(self, keldran, roots, cwd=None, extra=()):
        env = dict(os.environ)
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        self.process = subprocess.Popen([keldran, "view", "--no-browser", *extra, *roots],
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                        stdin=subprocess.DEVNULL, cwd=cwd, env=env)
        line = self.process.stdout.readline().decode()
        prefix = "KELDRAN viewer: "
        if not line.startswith(prefix):
            err = self.process.stderr.read().decode()
            raise RuntimeError("no address line: %r %r" % (line, err))
        self.url = line[len(prefix):].strip()
        self.token = self.url.split("token=")[1]
        self.port = int(self.url.split(":")[2].split("/")[0])

    def rss_kb(self):
        with open("/proc/%d/status" % self.process.pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        return 0

    def stop(self, sig=signal.SIGTERM):
        self.process.send_signal(sig)
        try:
            return self.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            return None


def check(condition, message):
    if not condition:
        print("FAILED: " + message, file=sys.stderr)
        sys.exit(1)


def write_run(base, examples, kelvin, length_um):
    """A data set at `base` (.DM/.0/.1) with the example's header, the samples
    given (K, um; low sensitivity, 0.08 K and 0.1 um a count)."""
    with open(os.path.join(examples, "SAMPLE.DM"), "rb") as f:
        header = bytearray(f.read())
    header[32:34] = len(kelvin).to_bytes(2, "little")
    with open(base + ".DM", "wb") as f:
        f.write(header)
    for ext, values, unit in (("0", kelvin, 0.08), ("1", length_um, 0.1)):
        counts = [max(-32768, min(32767, round(v / unit))) for v in values]
        with open(base + "." + ext, "wb") as f:
            f.write(b"".join(c.to_bytes(2, "little", signed=True) for c in counts))


def write_two_transitions(base, examples):
    """A 5 mm rod heated from 300 K to 480 K at 5 K/min through transitions
    near 360 K and 420 K, then cooled to 400 K: two segments, noise throughout."""
    import math
    import random
    rng = random.Random(2812)
    glass = ((360.0, 60e-6, 120e-6), (420.0, 120e-6, 200e-6))

    def length(k):
        change = 60e-6 * (k - 300.0)
        for t, below, above in glass:
            soft = 3.0 * math.log1p(math.exp((k - t) / 3.0))
            change += (above - below) * soft
        return 5000.0 * change

    kelvin, lengths = [], []
    for n in range(2160 + 960):
        k = 300.0 + n / 12.0 if n < 2160 else 480.0 - (n - 2160) / 12.0
        k += rng.gauss(0.0, 0.05)
        kelvin.append(k)
        lengths.append(length(k) + rng.gauss(0.0, 0.15) + 0.0005 * n)
    write_run(base, examples, kelvin, lengths)

#!/usr/bin/env python3
"""The Windows zip as a lab's user unpacks it: exactly its files under one
folder, a stripped keldran.exe that converts the example data set shipped
beside it to the Linux build's bytes, the texts with CRLF line ends, and the
licence of everything linked into the .exe.

usage: zip_contents_test.py ZIP SOURCE_DIR LINUX_KELDRAN WINEPREFIX
Exits 77 (skipped) when there is no zip (make windows) or no wine.
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import zipfile

ZIP, SOURCE, LINUX_KELDRAN, WINEPREFIX = sys.argv[1:5]
FOLDER = os.path.basename(ZIP)[: -len(".zip")]
VERSION = FOLDER.split("-")[1]

# Each text and a line that shows it is the right one.
TEXTS = {
    "README.txt": "    set VEL=D:\\DATA\\",
    "LICENSE.txt": "MIT License",
    "licenses/libxlsxwriter.txt": "Libxlsxwriter is released under a FreeBSD license:",
    "licenses/zlib.txt": " This software is provided 'as-is', without any express or implied",
    "licenses/uPlot.txt": "Copyright (c) 2022 Leon Sorokin",
    "licenses/mingw-w64.txt": "Files: mingw-w64-libraries/winpthreads/*",
    "licenses/gcc-runtime.txt": "GCC RUNTIME LIBRARY EXCEPTION",
}
EXAMPLES = ["examples/SAMPLE.DM", "examples/SAMPLE.0", "examples/SAMPLE.1"]


def coff_facts(exe):
    """The symbol table's offset and count, and the section names, of a PE file."""
    (pe,) = struct.unpack_from("<I", exe, 0x3C)
    assert exe[pe : pe + 4] == b"PE\0\0"
    _, sections, _, symbols_at, symbols, optional_size, _ = struct.unpack_from(
        "<HHIIIHH", exe, pe + 4)
    first = pe + 24 + optional_size
    names = [exe[first + 40 * i : first + 40 * i + 8].rstrip(b"\0").decode()
             for i in range(sections)]
    return symbols_at, symbols, names


class WindowsZip(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.zip = zipfile.ZipFile(ZIP)
        cls.files = {i.filename: i for i in cls.zip.infolist() if not i.is_dir()}

    def read(self, name):
        return self.zip.read(FOLDER + "/" + name)

    def test_exactly_the_files_under_one_folder(self):
        expected = {FOLDER + "/" + n for n in ["keldran.exe", *TEXTS, *EXAMPLES]}
        self.assertEqual(set(self.files), expected)
        for name in self.zip.namelist():
            self.assertTrue(name.startswith(FOLDER + "/"), name)
            self.assertNotIn("..", name.split("/"))
        self.assertIsNone(self.zip.testzip())

    def test_the_program_is_stripped_and_keeps_its_resources(self):
        symbols_at, symbols, sections = coff_facts(self.read("keldran.exe"))
        self.assertEqual((symbols_at, symbols), (0, 0))
        self.assertFalse([s for s in sections if s.startswith((".debug", "/"))], sections)
        self.assertIn(".rsrc", sections)

    def test_texts_have_crlf_line_ends_and_are_the_right_ones(self):
        for name, line in TEXTS.items():
            text = self.read(name)
            self.assertTrue(text.endswith(b"\r\n"), name)
            self.assertEqual(text.count(b"\n"), text.count(b"\r\n"), name + ": a bare LF")
            self.assertEqual(text.count(b"\r"), text.count(b"\r\n"), name + ": a bare CR")
            self.assertTrue(b"\r\n" + line.encode() + b"\r\n" in b"\r\n" + text, name + ": " + line)
        readme = self.read("README.txt").decode("ascii")
        self.assertNotIn("@", readme)
        self.assertTrue(readme.startswith("KELDRAN for Windows, version " + VERSION + "\r\n"))

    def test_the_shipped_program_converts_the_shipped_example(self):
        for name in EXAMPLES:
            with open(os.path.join(SOURCE, name), "rb") as f:
                self.assertEqual(self.read(name), f.read(), name)
        with tempfile.TemporaryDirectory() as work:
            self.zip.extractall(work)
            unpacked = os.path.join(work, FOLDER)
            linux = os.path.join(work, "linux")
            os.mkdir(linux)
            subprocess.run([LINUX_KELDRAN, "-q", "-o", linux,
                            os.path.join(unpacked, "examples", "SAMPLE.DM")], check=True)
            environment = dict(os.environ, WINEDEBUG="-all", WINEPREFIX=WINEPREFIX)
            run = subprocess.run(["wine", "keldran.exe", "-q", "examples\\SAMPLE.DM"],
                                 cwd=unpacked, env=environment, stdin=subprocess.DEVNULL,
                                 capture_output=True, timeout=120)
            self.assertEqual(run.returncode, 0, run.stderr)
            with open(os.path.join(linux, "SAMPLE.TMA"), "rb") as f:
                expected = f.read()
            with open(os.path.join(unpacked, "examples", "SAMPLE.TMA"), "rb") as f:
                self.assertTrue(f.read() == expected, "SAMPLE.TMA differs")


if __name__ == "__main__":
    if not os.path.exists(ZIP) or not shutil.which("wine"):
        print("no " + ZIP + " or no wine: skipped")
        sys.exit(77)
    unittest.main(argv=sys.argv[:1])

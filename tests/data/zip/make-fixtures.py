#!/usr/bin/env python3
"""Writes the ZIP reader's fixtures: the member sources under src/ and archives made from
them by Debian's zip and by Python's zipfile module.

The archives are committed, so the tests never need these tools; run this again only to
change the fixtures:  python3 tests/data/zip/make-fixtures.py
"""
import os
import shutil
import subprocess
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
SRC = os.path.join(HERE, "src")
STAMP = 1704110400  # 2024-01-01 12:00:00 UTC, so that archive timestamps do not drift


def write_sources():
    if os.path.isdir(SRC):
        shutil.rmtree(SRC)
    os.makedirs(os.path.join(SRC, "xml"))
    files = {
        "hello.txt": b"Hello, package.\n",
        # Compresses well, so zip deflates it; long enough for several deflate blocks' worth
        # of back references.
        "lines.txt": b"".join(
            b"line %04d: the quick brown fox jumps over the lazy dog\n" % i for i in range(1, 301)),
        "xml/resource.xml": (
            b'<?xml version="1.0" encoding="utf-8"?>\n'
            b"<root>\n"
            b'  <res type="xml" name="dlg_main" file="xml\\dlg_main.xml" />\n'
            b'  <res type="img" name="logo" file="skins\\logo.png" />\n'
            b"</root>\n"),
    }
    # Does not compress, so zip stores it even when asked to deflate.
    noise = bytearray()
    x = 12345
    for _ in range(3000):
        x = (x * 1103515245 + 12345) & 0xFFFFFFFF
        noise.append((x >> 16) & 0xFF)
    files["noise.bin"] = bytes(noise)
    for name, data in files.items():
        path = os.path.join(SRC, name)
        with open(path, "wb") as f:
            f.write(data)
        os.utime(path, (STAMP, STAMP))


def run_zip(args, archive=None, stdin=None):
    env = dict(os.environ, TZ="UTC", LC_ALL="C")
    out = subprocess.run(["zip", "-q"] + args, cwd=SRC, env=env, input=stdin,
                         stdout=subprocess.PIPE, check=True).stdout
    if archive is not None:  # written to stdout: a pipe, so zip cannot seek back
        with open(os.path.join(HERE, archive), "wb") as f:
            f.write(out)


def make_zip_archives():
    for name in ("zip-stored.zip", "zip-comment.zip", "zip-stdin.zip"):
        path = os.path.join(HERE, name)
        if os.path.exists(path):
            os.remove(path)
    members = ["hello.txt", "lines.txt", "noise.bin", "xml/resource.xml"]
    # Everything stored, with the folder's own entry.
    run_zip(["-0", "-r", os.path.join(HERE, "zip-stored.zip"), "hello.txt", "lines.txt", "xml"])
    # Deflated where it helps, and an archive comment after the end record.
    run_zip(["-9", "-z", os.path.join(HERE, "zip-comment.zip")] + members,
            stdin=b"Tessamond UI package fixture.\nSecond line of the comment.\n")
    # Written to a pipe: every member has a data descriptor (flag bit 3) and its local
    # header carries no sizes.
    run_zip(["-"] + members, archive="zip-streamed.zip")
    # A member read from standard input, named "-"; zip writes 64-bit end records beside
    # the ordinary ones because it could not know the size in advance.
    with open(os.path.join(SRC, "lines.txt"), "rb") as f:
        run_zip([os.path.join(HERE, "zip-stdin.zip"), "-"], stdin=f.read())


def make_python_archive():
    def info(name, method):
        i = zipfile.ZipInfo(name, date_time=(2024, 1, 1, 12, 0, 0))
        i.compress_type = method
        return i

    def read(name):
        with open(os.path.join(SRC, name), "rb") as f:
            return f.read()

    with zipfile.ZipFile(os.path.join(HERE, "py-mixed.zip"), "w") as z:
        z.writestr(info("Hello.TXT", zipfile.ZIP_STORED), read("hello.txt"))
        z.writestr(info("lines.txt", zipfile.ZIP_DEFLATED), read("lines.txt"))
        # A non-ASCII name: zipfile writes it in UTF-8 and sets flag bit 11.
        z.writestr(info("Überblick/ドキュメント.xml", zipfile.ZIP_DEFLATED), read("xml/resource.xml"))
        z.writestr(info("empty.txt", zipfile.ZIP_DEFLATED), b"")


if __name__ == "__main__":
    write_sources()
    make_zip_archives()
    make_python_archive()

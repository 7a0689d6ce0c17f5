#!/usr/bin/env python3
"""Makes a run whose level the game refuses: the recording given, with its header's level hash
set to 0, in FOLDER, and beside it a level copy that hashes to 0 (a "VZDL" file that cannot be
read), which the viewer finds as the run's level.

Usage: refused_level_setup.py RECORDING FOLDER"""
import os
import struct
import sys

recording, folder = sys.argv[1:]
data = open(recording, "rb").read()
# The header (field 2) holds the level hash as field 3, fixed32: tag 0x1d and four bytes.
at = data.index(b"\x12")
length, size = 0, 0
shift = 0
while True:
    byte = data[at + 1 + size]
    length |= (byte & 0x7F) << shift
    size += 1
    shift += 7
    if not byte & 0x80:
        break
start = at + 1 + size
header = data[start:start + length]
tag = header.index(b"\x1d")
header = header[:tag + 1] + struct.pack("<I", 0) + header[tag + 5:]
os.makedirs(os.path.join(folder, "levels"), exist_ok=True)
with open(os.path.join(folder, os.path.basename(recording)), "wb") as out:
    out.write(data[:start] + header + data[start + length:])
with open(os.path.join(folder, "levels", "00000000.zibble"), "wb") as out:
    out.write(b"VZDL" + bytes(range(200)))

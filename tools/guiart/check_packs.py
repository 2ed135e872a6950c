#!/usr/bin/env python3
"""Checks the GUI image packs and compiled-in pictures a build made.

Parses resource_en.bin and resource_tw.bin strictly by the pack format
(records "<byteCount>\\n<width>\\n<height>\\n<name>\\n" + byteCount bytes,
plain decimals, names sorted and unique, byteCount = width * height * 4, no
bytes after the last record) and compares names, sizes and languages with the
manifest. Reads the PNG headers of the pictures (size, 8-bit, colour type,
not interlaced). Prints one line per pack, e.g. "resource_en.bin: 101 images";
exits 1 with the problems listed otherwise. Standard library only.
"""
import argparse
import os
import re
import struct
import sys
import zlib

DECIMAL = re.compile(rb"(0|[1-9][0-9]*)\Z")
MAX_LINE = 1023
MAX_NAME = 255

# id: (width, height, PNG colour type: 2 RGB, 6 RGBA)
PICTURES = {147: (3806, 2000, 6), 160: (3840, 2000, 2), 170: (3840, 2000, 2), 107: (128, 128, 6), 220: (32, 32, 6)}


def read_manifest(path):
    """Returns {pack file name: {image name: (width, height)}}."""
    packs = {"resource_en.bin": {}, "resource_tw.bin": {}}
    with open(path, encoding="utf-8") as table:
        for line in table:
            if line.startswith("#") or not line.strip():
                continue
            fields = line.rstrip("\n").split("\t")
            size = re.match(r"(\d+)x(\d+)", fields[1])
            languages = fields[2].split(",")
            for language, pack in (("en", "resource_en.bin"), ("tw", "resource_tw.bin")):
                if language in languages:
                    packs[pack][fields[0]] = (int(size.group(1)), int(size.group(2)))
    return packs


def parse_pack(data):
    """Yields (name, width, height, pixels) per record; raises ValueError."""
    position = 0
    while position < len(data):
        fields = []
        for field in ("byte count", "width", "height", "name"):
            end = data.find(b"\n", position)
            if end < 0:
                raise ValueError(f"record at byte {position}: no LF after the {field}")
            line = data[position:end]
            if len(line) > MAX_LINE:
                raise ValueError(f"record at byte {position}: {field} line longer than {MAX_LINE} bytes")
            fields.append(line)
            position = end + 1
        numbers = []
        for field, text in zip(("byte count", "width", "height"), fields[:3]):
            if not DECIMAL.match(text):
                raise ValueError(f"{field} {text!r} is not a plain decimal")
            numbers.append(int(text))
        count, width, height = numbers
        name = fields[3].decode("utf-8")
        if len(fields[3]) > MAX_NAME or "\r" in name:
            raise ValueError(f"bad name {name!r}")
        if count != width * height * 4:
            raise ValueError(f"{name}: byte count {count} is not {width} x {height} x 4")
        if position + count > len(data):
            raise ValueError(f"{name}: pixel block runs past the end of the file")
        yield name, width, height, data[position:position + count]
        position += count


def check_pack(path, expected):
    problems = []
    with open(path, "rb") as pack:
        data = pack.read()
    names = []
    try:
        for name, width, height, _ in parse_pack(data):
            names.append(name)
            if name not in expected:
                problems.append(f"{name} is not in the manifest for this pack")
            elif expected[name] != (width, height):
                problems.append(f"{name} is {width}x{height}, the manifest says {expected[name][0]}x{expected[name][1]}")
    except ValueError as error:
        problems.append(str(error))
    encoded = [name.encode("utf-8") for name in names]
    if encoded != sorted(set(encoded)):
        problems.append("records are not sorted by name or a name repeats")
    for name in sorted(set(expected) - set(names)):
        problems.append(f"{name} is missing")
    return len(names), problems


def png_header(path):
    """Returns (width, height, bit depth, colour type, interlace) of a PNG."""
    with open(path, "rb") as png:
        data = png.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        raise ValueError("not a PNG")
    length = struct.unpack(">I", data[8:12])[0]
    if zlib.crc32(data[12:16 + length]) != struct.unpack(">I", data[16 + length:20 + length])[0]:
        raise ValueError("IHDR CRC mismatch")
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", data[16:29])
    return width, height, depth, colour, interlace


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--manifest", required=True)
    parser.add_argument("--packs", required=True, help="folder holding resource_en.bin and resource_tw.bin")
    parser.add_argument("--pictures", required=True, help="folder holding picture_<id>.png")
    arguments = parser.parse_args()
    problems = []
    for pack, expected in read_manifest(arguments.manifest).items():
        count, pack_problems = check_pack(os.path.join(arguments.packs, pack), expected)
        problems += [f"{pack}: {problem}" for problem in pack_problems]
        print(f"{pack}: {count} images")
    for picture, (width, height, colour) in PICTURES.items():
        path = os.path.join(arguments.pictures, f"picture_{picture}.png")
        try:
            header = png_header(path)
        except (OSError, ValueError) as error:
            problems.append(f"picture {picture}: {error}")
            continue
        if header != (width, height, 8, colour, 0):
            problems.append(f"picture {picture}: header {header}, expected {(width, height, 8, colour, 0)}")
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Converts the ASCII PLY file the program writes (test.ply) into a binary
glTF 2.0 file (test.glb) in the current folder. Python 3 standard library only.

Usage: python3 main.py [input.ply [output.glb]]

The PLY file holds one vertex element (x y z, optionally red green blue
uchar and nx ny nz) and one face element with a list of vertex indices;
other elements are skipped. The GLB gets one mesh with POSITION (metres:
the PLY's millimetres times 0.001, with exact bounds), NORMAL (unit length)
and COLOR_0 (normalised unsigned bytes, RGBA) when the PLY has them, and
32-bit indices. The output is written under a temporary name and renamed at
the end, so a failed run leaves no output file. Exit status 0 on success, 1
when the input cannot be read or holds no triangle.
"""

import array
import itertools
import json
import math
import operator
import os
import struct
import sys

METRES_PER_MILLIMETRE = 0.001

# glTF constants.
ARRAY_BUFFER = 34962
ELEMENT_ARRAY_BUFFER = 34963
UNSIGNED_BYTE = 5121
UNSIGNED_INT = 5125
FLOAT = 5126

SCALAR_TYPES = {
    "char": int, "int8": int, "uchar": int, "uint8": int,
    "short": int, "int16": int, "ushort": int, "uint16": int,
    "int": int, "int32": int, "uint": int, "uint32": int,
    "float": float, "float32": float, "double": float, "float64": float,
}

# A header longer than this is not one the program wrote.
MAX_HEADER_LINES = 1000


class PlyError(Exception):
    pass


class Element:
    def __init__(self, name, count):
        self.name = name
        self.count = count
        self.properties = []  # (name, is_list)


def read_header(lines):
    first = next(lines, "").strip()
    if first != "ply":
        raise PlyError("not a PLY file")
    elements = []
    for _ in range(MAX_HEADER_LINES):
        line = next(lines, None)
        if line is None:
            raise PlyError("the header has no end")
        words = line.split()
        if not words or words[0] in ("comment", "obj_info"):
            continue
        if words[0] == "end_header":
            return elements
        if words[0] == "format":
            if len(words) < 2 or words[1] != "ascii":
                raise PlyError("only ASCII PLY is read")
        elif words[0] == "element" and len(words) == 3:
            count = int(words[2])
            if count < 0:
                raise PlyError("negative element count")
            elements.append(Element(words[1], count))
        elif words[0] == "property" and elements:
            if len(words) == 5 and words[1] == "list":
                if words[2] not in SCALAR_TYPES or words[3] not in SCALAR_TYPES:
                    raise PlyError("unknown property type")
                elements[-1].properties.append((words[4], True))
            elif len(words) == 3 and words[1] in SCALAR_TYPES:
                elements[-1].properties.append((words[2], False))
            else:
                raise PlyError("bad property line: " + line.strip())
        else:
            raise PlyError("bad header line: " + line.strip())
    raise PlyError("the header is too long")


def scalar_index(element, name):
    for i, (property_name, is_list) in enumerate(element.properties):
        if property_name == name and not is_list:
            return i
    return None


# Lines are parsed in blocks: one split per block is much faster than one per
# line, and a block keeps the temporary strings small.
BLOCK_LINES = 16384


def blocks(lines, count):
    """The next count lines, as lists of at most BLOCK_LINES lines."""
    while count > 0:
        block = list(itertools.islice(lines, min(count, BLOCK_LINES)))
        if not block:
            raise PlyError("the file ends early")
        count -= len(block)
        yield block


def read_vertices(lines, element):
    if any(p[1] for p in element.properties):
        raise PlyError("list property in the vertex element")
    xyz = [scalar_index(element, n) for n in ("x", "y", "z")]
    if None in xyz:
        raise PlyError("the vertices lack x, y or z")
    rgb = [scalar_index(element, n) for n in ("red", "green", "blue")]
    normal = [scalar_index(element, n) for n in ("nx", "ny", "nz")]
    has_colours = None not in rgb
    has_normals = None not in normal
    width = len(element.properties)
    positions = array.array("f")
    colours = array.array("B")
    normals = array.array("f")
    for block in blocks(lines, element.count):
        words = " ".join(block).split()
        if len(words) != width * len(block):
            raise PlyError("the vertex lines hold the wrong number of values")
        point = [float(v) * METRES_PER_MILLIMETRE for i in xyz for v in words[i::width]]
        if not all(map(math.isfinite, point)):
            raise PlyError("a vertex is not finite")
        n = len(block)
        # point holds all x, then all y, then all z of the block.
        interleaved = [0.0] * (3 * n)
        for k in range(3):
            interleaved[k::3] = point[k * n:(k + 1) * n]
        positions.extend(interleaved)
        if has_colours:
            rgba = [255] * (4 * n)
            for k, i in enumerate(rgb):
                rgba[k::4] = map(int, words[i::width])
            if min(rgba) < 0 or max(rgba) > 255:
                raise PlyError("a colour lies outside 0..255")
            colours.extend(rgba)
        if has_normals:
            values = [0.0] * (3 * n)
            for k, i in enumerate(normal):
                values[k::3] = map(float, words[i::width])
            normals.extend(values)
    return positions, (colours if has_colours else None), (normals if has_normals else None)


def read_faces(lines, element, vertex_count):
    lists = [i for i, p in enumerate(element.properties) if p[1]]
    if len(lists) != 1 or len(element.properties) != 1:
        raise PlyError("the faces must hold exactly one index list")
    indices = array.array("I")
    if indices.itemsize != 4:
        indices = array.array("L")
    for block in blocks(lines, element.count):
        words = " ".join(block).split()
        if len(words) == 4 * len(block) and words[0::4].count("3") == len(block):
            # Triangles only, as the program writes them.
            del words[0::4]
            corners = list(map(int, words))
        else:
            # Polygons become fans.
            corners = []
            for line in block:
                values = [int(w) for w in line.split()]
                if not values or values[0] != len(values) - 1 or values[0] < 3:
                    raise PlyError("a face has fewer than three corners or a wrong count")
                for k in range(2, len(values) - 1):
                    corners.extend((values[1], values[k], values[k + 1]))
        if min(corners) < 0 or max(corners) >= vertex_count:
            raise PlyError("a face index lies outside the vertices")
        indices.extend(corners)
    return indices


def skip_lines(lines, count):
    for _ in range(count):
        if next(lines, None) is None:
            raise PlyError("the file ends early")


def read_ply(path):
    with open(path, "r", encoding="ascii", errors="strict") as f:
        lines = iter(f)
        elements = read_header(lines)
        vertex = next((e for e in elements if e.name == "vertex"), None)
        face = next((e for e in elements if e.name == "face"), None)
        if vertex is None or face is None:
            raise PlyError("no vertex or face element")
        positions = colours = normals = indices = None
        for element in elements:
            if element is vertex:
                positions, colours, normals = read_vertices(lines, element)
            elif element is face:
                if positions is None:
                    raise PlyError("the faces come before the vertices")
                indices = read_faces(lines, element, vertex.count)
            elif positions is None or indices is None:
                skip_lines(lines, element.count)
    if not indices:
        raise PlyError("no triangle")
    return positions, colours, normals, indices


def triangle_normal(positions, indices, t):
    a, b, c = indices[3 * t], indices[3 * t + 1], indices[3 * t + 2]
    ax, ay, az = positions[3 * a], positions[3 * a + 1], positions[3 * a + 2]
    ux, uy, uz = positions[3 * b] - ax, positions[3 * b + 1] - ay, positions[3 * b + 2] - az
    vx, vy, vz = positions[3 * c] - ax, positions[3 * c + 1] - ay, positions[3 * c + 2] - az
    return (uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx)


def unit_normals(normals, positions, indices):
    """Scales every normal to unit length. A zero normal takes the normal of
    a triangle that uses its vertex; a vertex with no usable triangle gets +z.
    Whole columns at a time: a loop over the vertices costs seconds."""
    lengths = list(map(math.hypot, normals[0::3], normals[1::3], normals[2::3]))
    # Not (0 < length < inf) also catches NaN.
    zero = set(v for v, length in enumerate(lengths) if not 0.0 < length < math.inf)
    for v in zero:
        lengths[v] = 1.0  # replaced below
    for k in range(3):
        normals[k::3] = array.array("f", map(operator.truediv, normals[k::3], lengths))
    if not zero:
        return
    for t in range(len(indices) // 3):
        corners = [i for i in indices[3 * t:3 * t + 3] if i in zero]
        if not corners:
            continue
        x, y, z = triangle_normal(positions, indices, t)
        length = math.sqrt(x * x + y * y + z * z)
        if length == 0.0 or not math.isfinite(length):
            continue
        for v in corners:
            normals[3 * v], normals[3 * v + 1], normals[3 * v + 2] = x / length, y / length, z / length
            zero.discard(v)
        if not zero:
            return
    for v in zero:
        normals[3 * v], normals[3 * v + 1], normals[3 * v + 2] = 0.0, 0.0, 1.0


def little_endian_bytes(values):
    """The array's bytes in little-endian order, as a view where no swap is
    needed (no copy)."""
    if sys.byteorder != "little" and values.itemsize > 1:
        values = array.array(values.typecode, values)
        values.byteswap()
    return memoryview(values).cast("B")


def padded(data, fill):
    return data + fill * ((4 - len(data) % 4) % 4)


def build_glb(positions, colours, normals, indices):
    """The GLB file as a list of byte strings to be written in turn (the
    arrays are not copied into one buffer: at 1M triangles each copy costs a
    noticeable part of the run)."""
    vertex_count = len(positions) // 3
    blob = []  # the binary chunk's parts
    blob_length = 0
    views = []
    accessors = []

    def add_view(data, target):
        nonlocal blob_length
        # Every view starts 4-byte aligned, as vertex attributes must.
        gap = (4 - blob_length % 4) % 4
        blob.append(b"\0" * gap)
        blob_length += gap
        views.append({"buffer": 0, "byteOffset": blob_length, "byteLength": len(data), "target": target})
        blob.append(data)
        blob_length += len(data)
        return len(views) - 1

    # Bounds from the stored single-precision values, so they match exactly.
    bounds_min = [min(positions[k::3]) for k in range(3)]
    bounds_max = [max(positions[k::3]) for k in range(3)]
    attributes = {}
    accessors.append({"bufferView": add_view(little_endian_bytes(positions), ARRAY_BUFFER),
                      "componentType": FLOAT, "count": vertex_count, "type": "VEC3",
                      "min": bounds_min, "max": bounds_max})
    attributes["POSITION"] = len(accessors) - 1
    if normals is not None:
        unit_normals(normals, positions, indices)
        accessors.append({"bufferView": add_view(little_endian_bytes(normals), ARRAY_BUFFER),
                          "componentType": FLOAT, "count": vertex_count, "type": "VEC3"})
        attributes["NORMAL"] = len(accessors) - 1
    if colours is not None:
        accessors.append({"bufferView": add_view(little_endian_bytes(colours), ARRAY_BUFFER),
                          "componentType": UNSIGNED_BYTE, "normalized": True,
                          "count": vertex_count, "type": "VEC4"})
        attributes["COLOR_0"] = len(accessors) - 1
    accessors.append({"bufferView": add_view(little_endian_bytes(indices), ELEMENT_ARRAY_BUFFER),
                      "componentType": UNSIGNED_INT, "count": len(indices), "type": "SCALAR"})
    document = {
        "asset": {"version": "2.0", "generator": "Tarvel 3D main.py"},
        "scene": 0,
        "scenes": [{"nodes": [0]}],
        "nodes": [{"mesh": 0}],
        "meshes": [{"primitives": [{"attributes": attributes, "indices": len(accessors) - 1, "mode": 4}]}],
        "accessors": accessors,
        "bufferViews": views,
        "buffers": [{"byteLength": blob_length}],
    }
    json_chunk = padded(json.dumps(document, separators=(",", ":")).encode("utf-8"), b" ")
    bin_padding = b"\0" * ((4 - blob_length % 4) % 4)
    bin_length = blob_length + len(bin_padding)
    total = 12 + 8 + len(json_chunk) + 8 + bin_length
    return [
        struct.pack("<4sII", b"glTF", 2, total),
        struct.pack("<I4s", len(json_chunk), b"JSON"), json_chunk,
        struct.pack("<I4s", bin_length, b"BIN\0"),
    ] + blob + [bin_padding]


def write_replacing(path, parts):
    temporary = path + ".part"
    try:
        with open(temporary, "wb") as f:
            for part in parts:
                f.write(part)
        os.replace(temporary, path)
    except BaseException:
        if os.path.exists(temporary):
            os.remove(temporary)
        raise


def main(argv):
    source = argv[1] if len(argv) > 1 else "test.ply"
    target = argv[2] if len(argv) > 2 else "test.glb"
    try:
        positions, colours, normals, indices = read_ply(source)
        write_replacing(target, build_glb(positions, colours, normals, indices))
    except (OSError, ValueError, PlyError, MemoryError) as error:
        print("main.py: cannot convert %s: %s" % (source, error), file=sys.stderr)
        return 1
    print("main.py: wrote %s (%d vertices, %d triangles)" % (target, len(positions) // 3, len(indices) // 3))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

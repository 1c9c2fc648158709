"""Walks a FACT file as its layout stands, independently of the program's reader: every chunk's
length against its parent, the fixed sizes of the group chunks, the extended reals, and the face
records. Prints one line per group and "ok" at the end; exits non-zero on the first fault."""

import struct
import sys

FIXED = {b"GINF": 858, b"GLNK": 522, b"GSTR": 144, b"GATR": 58, b"TVER": 8}


def extended(b):
    low, high, _, word = struct.unpack("<IIHH", b)
    exponent = word & 0x7FFF
    mantissa = (high << 32) | low
    if exponent == 0 and mantissa == 0:
        value = 0.0
    else:
        value = mantissa * 2.0 ** (exponent - 16383 - 63)
    return -value if word & 0x8000 else value


def fail(text):
    print("fault:", text)
    sys.exit(1)


def walk(data, start, end, depth, groups):
    at = start
    while at < end:
        if end - at < 8:
            fail("chunk header cut at %d" % at)
        cid, length = data[at:at + 4], struct.unpack(">I", data[at + 4:at + 8])[0]
        body = at + 8
        if length > end - body:
            fail("%s at %d runs past its parent" % (cid, at))
        if cid == b"FORM":
            kind = data[body:body + 4]
            if kind == b"GRUP":
                groups.append({})
            walk(data, body + 4, body + length, depth + 1, groups)
        else:
            if cid in FIXED and FIXED[cid] != length:
                fail("%s is %d bytes, not %d" % (cid, length, FIXED[cid]))
            g = groups[-1] if groups else {}
            if cid == b"GINF":
                g["vertices"], g["polygons"] = struct.unpack(">II", data[body:body + 8])
                n = data[body + 40]
                if n > 31:
                    fail("name length %d" % n)
                g["name"] = data[body + 41:body + 41 + n].decode("utf-8", "replace")
                world = [extended(data[body + 78 + 12 * k:body + 90 + 12 * k]) for k in range(16)]
                g["translation"] = world[12:15]
                g["children"] = struct.unpack(">I", data[body + 78 + 768:body + 82 + 768])[0]
            elif cid == b"GLNK":
                g["link"] = struct.unpack(">H", data[body:body + 2])[0]
            elif cid in (b"CORD", b"NVRT", b"TVRT"):
                if length % 12:
                    fail("%s of %d bytes" % (cid, length))
                g[cid.decode()] = length // 12
            elif cid == b"ELEM":
                n = g.get("CORD", 0)
                width = 1 if n < 256 else 2 if n < 65536 else 3 if n <= 16777215 else 4
                p, records = body, 0
                while p < body + length:
                    p += 6 + 4 * width
                    records += 1
                if p != body + length:
                    fail("ELEM records do not fill the chunk")
                g["records"] = records
                g["width"] = width
            elif cid == b"GATR":
                g["opacity"] = data[body + 18]
                g["sharpness"] = "%g" % struct.unpack(">f", data[body + 14:body + 18])[0]
        at = body + length


def main():
    data = open(sys.argv[1], "rb").read()
    if data[:4] != b"FORM" or data[8:12] != b"3DFL":
        fail("not a 3DFL form")
    if struct.unpack(">I", data[4:8])[0] + 8 != len(data):
        fail("form length is not the file's")
    if data[12:16] != b"FORM" or data[20:24] != b"FHDR" or data[24:28] != b"TVER":
        fail("no header form")
    if data[32:40] != b"\0\0\0\0\xb6\x63\xf2\x2f":
        fail("version bytes")
    groups = []
    walk(data, 12, len(data), 0, groups)
    for g in groups:
        print("group %s vertices %d polygons %d children %d link %d records %d width %d "
              "translation %g %g %g opacity %s sharpness %s" % (
                  g["name"], g["vertices"], g["polygons"], g["children"], g["link"],
                  g["records"], g["width"], *g["translation"], g.get("opacity", "-"),
                  g.get("sharpness", "-")))
    print("ok")


main()

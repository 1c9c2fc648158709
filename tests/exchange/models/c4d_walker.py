"""Walks a Cinema 4D file as its layout stands, independently of the program's reader: the
header, every chunk's length against the bytes it holds, the fixed sizes, the object chunk's size
formula and the preview image. Prints one line per object and material and "ok"; exits non-zero
on the first fault."""

import struct
import sys


def fail(text):
    print("fault:", text)
    sys.exit(1)


def header(data, at):
    word, length = struct.unpack(">II", data[at:at + 8])
    return word & 0xFFFFFF, length


def string(data, at):
    n = struct.unpack(">H", data[at:at + 2])[0]
    return data[at + 2:at + 2 + n].decode("utf-8", "replace"), at + 2 + n


def subchunks(data, at, end):
    out = []
    while True:
        if at + 8 > end:
            fail("sub-chunk header cut at %d" % at)
        cid, length = header(data, at)
        if cid == 0:
            if length != 0:
                fail("end marker with a length")
            return out, at + 8
        if at + 8 + length > end:
            fail("sub-chunk %#x runs past its chunk" % cid)
        out.append((cid, at + 8, length))
        at += 8 + length


def main():
    data = open(sys.argv[1], "rb").read()
    if data[:4] != b"MC50" or data[8:12] != b"DOK5":
        fail("signatures")
    if struct.unpack(">I", data[4:8])[0] != len(data) - 16:
        fail("header length")
    if struct.unpack(">I", data[12:16])[0] != 5190:
        fail("version")
    at = 16
    while True:
        cid, length = header(data, at)
        if cid == 0:
            break
        body, end = at + 8, at + 8 + length
        if end > len(data):
            fail("chunk %#x past the file" % cid)
        if cid == 0x1647:
            subs, after = subchunks(data, body, end)
            if after != end:
                fail("material sub-chunks do not fill the chunk")
            name, p = string(data, subs[0][1])
            preview = data[p + 17:p + 17 + 1458]
            sizes = {c: n for c, _, n in subs}
            if sizes[0x170C] != 66 or sizes[0x1714] != 78 or preview[:2] != b"\xff\xd8":
                fail("material layout")
            print("material %s" % name)
        elif cid == 0x139C:
            subs, after = subchunks(data, body, end)
            if after != end:
                fail("object sub-chunks do not fill the chunk")
            kinds = {c: (b, n) for c, b, n in subs}
            b, n = kinds[0x139D]
            part = struct.unpack(">I", data[b:b + 4])[0]
            name, _ = string(data, b + 92)
            v = struct.unpack(">I", data[kinds[0x15E0][0]:kinds[0x15E0][0] + 4])[0]
            q = t = 0
            wide = 0x1616 in kinds or 0x1615 in kinds
            for c in (0x15E2, 0x1616):
                if c in kinds:
                    q = struct.unpack(">I", data[kinds[c][0]:kinds[c][0] + 4])[0]
            for c in (0x15E1, 0x1615):
                if c in kinds:
                    t = struct.unpack(">I", data[kinds[c][0]:kinds[c][0] + 4])[0]
            s = len(name.encode()) + 20 * v + 251
            if q:
                s += (16 if wide else 8) * q + 16
            if t:
                s += (12 if wide else 6) * t + 16
            if 0x15FD in kinds:
                s += 16
            if s != length:
                fail("object %s: size %d, formula %d" % (name, length, s))
            link = kinds[0x15F0]
            number = struct.unpack(">I", data[link[0] + 67:link[0] + 71])[0]
            smooth = kinds[0x15EC]
            if smooth[1] != 12:
                fail("smoothing chunk of %d bytes" % smooth[1])
            angle = struct.unpack(">f", data[smooth[0] + 8:smooth[0] + 12])[0]
            print("object %s part %d vertices %d quads %d triangles %d wide %d material %d "
                  "smoothing %.4f" % (name, part, v, q, t, wide, number, angle))
        elif cid == 2000 and length != 132 or cid == 4000 and length != 163:
            fail("fixed chunk %d of %d bytes" % (cid, length))
        at = end
    if at + 8 != len(data):
        fail("bytes after the end marker")
    print("ok")


main()

#!/usr/bin/python3
"""Writes the seed corpus of the CFF fuzz target (tests/fuzz/corpus/cff): the bare "CFF " tables
of small subsets of installed fonts, a name-keyed one with subroutines and a CID-keyed one with
several Font DICTs. Needs python3-fonttools and the fonts-urw-base35 and fonts-noto-cjk packages;
the outputs are checked in."""
import io
import os

from fontTools import subset
from fontTools.ttLib import TTFont

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fuzz", "corpus", "cff")


def cff_table(path, unicodes, name, font_number=0):
    options = subset.Options()
    options.desubroutinize = False
    options.hinting = True
    options.notdef_outline = True
    font = TTFont(path, fontNumber=font_number)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=unicodes)
    subsetter.subset(font)
    buffer = io.BytesIO()
    font.save(buffer)
    table = TTFont(io.BytesIO(buffer.getvalue())).reader["CFF "]
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(table)


os.makedirs(OUT, exist_ok=True)
cff_table("/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf",
          [0x41, 0x61, 0x67, 0x25, 0xC5], "nimbus_sans_subset.cff")
cff_table("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
          [0x4E00, 0x6C38, 0x9F8D, 0x3042], "noto_cjk_cid_subset.cff")

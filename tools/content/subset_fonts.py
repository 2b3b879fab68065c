#!/usr/bin/env python3
"""Cuts the system Noto fonts down to the glyphs the game shows: every character
of the text tables, the printable ASCII characters and the multiplication sign.
One file per script font, named as the engine's font registry expects."""

import argparse
import json
import os
import sys
import tempfile

from fontTools import subset
from fontTools.ttLib import TTFont

NOTO = "/usr/share/fonts/truetype/noto"
NOTO_CJK = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"

# (shipped file, system source, face in a collection)
FONTS = [
    ("NotoSans-Subset.ttf", os.path.join(NOTO, "NotoSans-Regular.ttf"), 0),
    ("NotoSansArabic-Subset.ttf", os.path.join(NOTO, "NotoSansArabic-Regular.ttf"), 0),
    ("NotoSansThai-Subset.ttf", os.path.join(NOTO, "NotoSansThai-Regular.ttf"), 0),
    ("NotoSansCJK-Subset.otf", NOTO_CJK, 0),
]

# Raw texts the game shows besides the tables: printable ASCII, the multiplication
# sign, and the languages' own names on the language list.
LANGUAGE_NAMES = ["English", "العربية", "Deutsch", "Español", "Français", "Magyar",
                  "Bahasa Indonesia", "Italiano", "日本語", "한국어", "Português", "Română",
                  "Pусский", "ภาษาไทย", "Tiếng Việt", "简体中文", "繁體中文"]
EXTRA = "".join(chr(c) for c in range(0x20, 0x7F)) + "\u00d7" + "".join(LANGUAGE_NAMES)


def table_characters(tables):
    chars = set(EXTRA)
    for name in sorted(os.listdir(tables)):
        if not name.endswith(".json") or name == "bundle.json":
            continue
        with open(os.path.join(tables, name), encoding="utf-8") as f:
            for text in json.load(f).get("txts", []):
                chars.update(text)
    return chars


def cut(source, face, chars, target):
    options = subset.Options()
    options.layout_features = ["*"]
    options.name_IDs = ["*"]
    options.notdef_outline = True
    options.font_number = face
    font = subset.load_font(source, options)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=[ord(c) for c in chars])
    subsetter.subset(font)
    # Written beside the target and renamed, so a reader never sees half a font.
    fd, temp = tempfile.mkstemp(dir=os.path.dirname(target), suffix=".part")
    os.close(fd)
    try:
        subset.save_font(font, temp, options)
        TTFont(temp).close()
        os.chmod(temp, 0o644)
        os.replace(temp, target)
    finally:
        if os.path.exists(temp):
            os.remove(temp)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--tables", required=True, help="folder of the text tables")
    parser.add_argument("--out", required=True, help="folder for the subset fonts")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    chars = table_characters(args.tables)
    covered = set()
    for shipped, source, face in FONTS:
        if not os.path.exists(source):
            print("subset_fonts: no system font " + source, file=sys.stderr)
            return 1
        target = os.path.join(args.out, shipped)
        cut(source, face, chars, target)
        with TTFont(target) as font:
            covered.update(font.getBestCmap().keys())
    # A character no shipped font has would show as a box in every language.
    missing = sorted(c for c in chars if ord(c) not in covered and not c.isspace())
    if missing:
        print("subset_fonts: no font has " + " ".join("U+%04X" % ord(c) for c in missing),
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

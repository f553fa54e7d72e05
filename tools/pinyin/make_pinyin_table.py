#!/usr/bin/env python3
"""Writes data/pinyin.txt: the first Mandarin reading of every GBK Chinese character, tones removed.

Source: kMandarin of Unicode's Unihan database (Debian package unicode-data,
/usr/share/unicode/Unihan_Readings.txt.bz2; Unicode licence, see LICENSE-Unihan.md).
One line per character: the character, a space, its reading in lower-case letters (ü as v).
Run from the repository root: python3 tools/pinyin/make_pinyin_table.py
"""
import bz2
import unicodedata

SOURCE = "/usr/share/unicode/Unihan_Readings.txt.bz2"
OUT = "data/pinyin.txt"


def plain(reading):
    # ü in any tone (ǖ ǘ ǚ ǜ) decomposes into u and a diaeresis: it is written v.
    decomposed = unicodedata.normalize("NFD", reading.lower()).replace("u\u0308", "v")
    return "".join(c for c in decomposed if not unicodedata.combining(c))


def main():
    table = {}
    with bz2.open(SOURCE, "rt", encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or "\tkMandarin\t" not in line:
                continue
            code, _, readings = line.rstrip("\n").split("\t")
            ch = chr(int(code[2:], 16))
            try:
                if len(ch.encode("gbk")) != 2:
                    continue
            except UnicodeEncodeError:
                continue
            table[ch] = plain(readings.split()[0])
    with open(OUT, "w", encoding="utf-8", newline="\n") as f:
        for ch in sorted(table):
            f.write("%s %s\n" % (ch, table[ch]))
    print("wrote", OUT, len(table), "characters")


if __name__ == "__main__":
    main()

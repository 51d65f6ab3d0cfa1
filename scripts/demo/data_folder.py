#!/usr/bin/env python3
"""The folder the program files what it collects in, for scripts/run.sh.

    data_folder.py PROGRAM

Prints the folder as an absolute path without a trailing "/". The program
reads it from "FolderSetting.gin" beside its executable (the folder the
executable really lies in, symbolic links followed): key "Folder" of the
section [DataSave], as its settings files are read (UTF-8, or Windows-1252
when the file is not valid UTF-8; section and key names in any case, blanks
around them and the value ignored; the first of two equal sections or keys
wins; "Folder=" in any other section does not count). Without the file, the
section or the key it uses "Data" beside the executable. A relative folder
is taken from the current folder, the one the program starts in; an empty
one leaves the files in "/".
"""
import os
import sys

SECTION = "datasave"
KEY = "folder"

# Code points of the bytes 0x80..0x9F in Windows-1252; the five bytes the
# code page leaves undefined keep their C1 control code point.
HIGH = (0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178)


def decode(raw):
    try:
        text = raw.decode("utf-8")
        return text[1:] if text.startswith("\ufeff") else text
    except UnicodeDecodeError:
        return "".join(chr(HIGH[b - 0x80]) if 0x80 <= b < 0xA0 else chr(b) for b in raw)


def trim(text):
    """Without the control characters and blanks at either end."""
    start, end = 0, len(text)
    while start < end and ord(text[start]) <= 32:
        start += 1
    while end > start and ord(text[end - 1]) <= 32:
        end -= 1
    return text[start:end]


def lower(text):
    """ASCII letters in lower case; others as they are."""
    return "".join(c.lower() if c.isascii() else c for c in text)


def setting(path):
    """The value of Folder in [DataSave], or None when there is none."""
    try:
        with open(path, "rb") as f:
            text = decode(f.read())
    except OSError:
        return None
    inside = seen = False
    for line in text.split("\n"):
        if line.endswith("\r"):
            line = line[:-1]
        t = trim(line)
        if t.startswith("[") and "]" in t:
            if seen:
                return None  # the first such section had no key
            inside = seen = lower(trim(t[1 : t.index("]")])) == SECTION
            continue
        if not inside or t.startswith((";", "[")) or "=" not in t:
            continue
        key, value = t.split("=", 1)
        if lower(trim(key)) == KEY:
            return trim(value)
    return None


def data_folder(program):
    here = os.path.dirname(os.path.realpath(program))
    folder = setting(os.path.join(here, "FolderSetting.gin"))
    if folder is None:
        folder = os.path.join(here, "Data")
    elif folder == "":
        return "/"
    return os.path.abspath(folder)


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    # As bytes: the folder's name as the program has it, in any locale.
    sys.stdout.buffer.write((data_folder(argv[1]) + "\n").encode("utf-8", "surrogateescape"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

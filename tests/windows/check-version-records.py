#!/usr/bin/env python3
"""Reads the version record of Windows executables back with pefile and compares it with the
strings expected of each.

Usage: check-version-records.py (FILE DESCRIPTION ORIGINAL_FILENAME VERSION)...
The description and file name are compared with FileDescription, InternalName (the installer
has none: "-" skips it) and OriginalFilename; VERSION (a.b.c) with FileVersion, ProductVersion
and the fixed part's file version a.b.c.0. Exits non-zero, naming each difference.
"""
import sys

import pefile


def record_of(path):
    pe = pefile.PE(path, fast_load=True)
    pe.parse_data_directories(
        directories=[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_RESOURCE"]])
    strings = {}
    translations = []
    for info in getattr(pe, "FileInfo", []) or []:
        for entry in info:
            if entry.Key == b"StringFileInfo":
                for table in entry.StringTable:
                    for key, value in table.entries.items():
                        strings[key.decode("utf-8")] = value.decode("utf-8")
            elif entry.Key == b"VarFileInfo":
                for var in entry.Var:
                    translations += list(var.entry.values())
    fixed = pe.VS_FIXEDFILEINFO[0] if getattr(pe, "VS_FIXEDFILEINFO", None) else None
    return strings, translations, fixed


def check(path, description, filename, version):
    problems = []
    try:
        strings, translations, fixed = record_of(path)
    except (pefile.PEFormatError, OSError) as error:
        return ["%s: not readable (%s)" % (path, error)]
    expected = {"FileDescription": description, "OriginalFilename": filename,
                "FileVersion": version, "ProductVersion": version}
    if filename != "-":
        expected["InternalName"] = filename
    else:
        del expected["OriginalFilename"]
    for key, value in expected.items():
        if strings.get(key) != value:
            problems.append("%s: %s is %r, expected %r" % (path, key, strings.get(key), value))
    if not any(t.startswith("0x0804") for t in translations):
        problems.append("%s: no Chinese (PRC) translation in %r" % (path, translations))
    parts = [int(p) for p in version.split(".")] + [0]
    if fixed is None:
        problems.append("%s: no fixed version part" % path)
    else:
        got = [fixed.FileVersionMS >> 16, fixed.FileVersionMS & 0xFFFF,
               fixed.FileVersionLS >> 16, fixed.FileVersionLS & 0xFFFF]
        if got != parts[:4]:
            problems.append("%s: fixed file version %r, expected %r" % (path, got, parts[:4]))
    return problems


def main():
    args = sys.argv[1:]
    if not args or len(args) % 4:
        sys.stderr.write(__doc__)
        return 2
    problems = []
    for i in range(0, len(args), 4):
        problems += check(*args[i:i + 4])
    for problem in problems:
        print(problem)
    if not problems:
        print("version records as expected: %d files" % (len(args) // 4))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

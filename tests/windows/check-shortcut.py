#!/usr/bin/env python3
"""Reads a Windows shortcut (.lnk) back and checks where it leads, in Unicode.

    check-shortcut.py <shortcut.lnk> <target path> <working folder>

The target is the path that the shortcut's item list spells with each item's Unicode long name
(the drive, then every folder and the file): the shell runs this list. Where the link
information also holds a Unicode local path, it must be the same path; its ANSI local path is
printed only, since it holds just what the installing system's code page could spell. The
working folder is the shortcut's Unicode working-folder string. Exits 1 naming every
difference.
"""
import struct
import sys

HAS_ID_LIST = 0x01
HAS_LINK_INFO = 0x02
HAS_NAME = 0x04
HAS_RELATIVE_PATH = 0x08
HAS_WORKING_DIR = 0x10
IS_UNICODE = 0x80

FILE_ENTRY = 0x30  # items of a folder or a file, by the item type's high nibble
DRIVE = 0x20
EXTENSION_SIGNATURE = 0xBEEF0004
# Where the long name starts in the file entry's extension block, by the block's version.
# Wine writes a block of its own without signature, laid out as version 3.
LONG_NAME_OFFSET = {3: 0x14, 7: 0x26, 8: 0x2A, 9: 0x2E}


def utf16_until_nul(data, offset):
    end = offset
    while end + 1 < len(data) and data[end : end + 2] != b"\0\0":
        end += 2
    return data[offset:end].decode("utf-16-le")


def ansi_until_nul(data, offset):
    return data[offset : data.index(b"\0", offset)].decode("latin-1")


def long_name(item):
    """The Unicode long name of a file entry item (its extension block's name)."""
    block = struct.unpack_from("<H", item, len(item) - 2)[0]
    if struct.unpack_from("<I", item, block + 4)[0] == EXTENSION_SIGNATURE:
        version = struct.unpack_from("<H", item, block + 2)[0]
        offset = LONG_NAME_OFFSET.get(version)
        if offset is None:
            raise ValueError(f"an extension block of version {version}")
    else:
        offset = LONG_NAME_OFFSET[3]
    return utf16_until_nul(item, block + offset)


def item_list_path(data, offset):
    """The path the item list at offset spells, and the offset after the list."""
    size = struct.unpack_from("<H", data, offset)[0]
    end = offset + 2 + size
    position = offset + 2
    parts = []
    while position < end:
        item_size = struct.unpack_from("<H", data, position)[0]
        if item_size == 0:
            break
        item = data[position : position + item_size]
        kind = item[2] & 0x70
        if kind == DRIVE:
            parts.append(ansi_until_nul(item, 3).rstrip("\\"))
        elif kind == FILE_ENTRY:
            parts.append(long_name(item))
        position += item_size
    return "\\".join(parts), end


def link_info_paths(data, offset):
    """The ANSI and Unicode (or None) local paths of the link information at offset."""
    size, header_size, _, _, local_path = struct.unpack_from("<5I", data, offset)
    ansi = ansi_until_nul(data, offset + local_path) if local_path else None
    unicode = None
    if header_size >= 0x24:
        unicode_local_path = struct.unpack_from("<I", data, offset + 0x1C)[0]
        if unicode_local_path:
            unicode = utf16_until_nul(data, offset + unicode_local_path)
    return ansi, unicode, offset + size


def working_folder(data, offset, flags):
    """The working-folder string of the string data at offset (Unicode shortcuts only)."""
    for flag in (HAS_NAME, HAS_RELATIVE_PATH, HAS_WORKING_DIR):
        if not flags & flag:
            continue
        count = struct.unpack_from("<H", data, offset)[0]
        # Wine counts the terminating null too.
        text = data[offset + 2 : offset + 2 + 2 * count].decode("utf-16-le").split("\0")[0]
        if flag == HAS_WORKING_DIR:
            return text
        offset += 2 + 2 * count
    return None


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    shortcut, target, folder = sys.argv[1:]
    with open(shortcut, "rb") as file:
        data = file.read()
    flags = struct.unpack_from("<I", data, 0x14)[0]
    errors = []
    if not flags & IS_UNICODE:
        errors.append("its strings are not Unicode")
    if not flags & HAS_ID_LIST:
        sys.exit(f"{shortcut}: no item list")
    path, offset = item_list_path(data, 0x4C)
    print(f"item list: {path}")
    if path != target:
        errors.append(f"its item list leads to {path!r}, not {target!r}")
    if flags & HAS_LINK_INFO:
        ansi, unicode, offset = link_info_paths(data, offset)
        print(f"link information: ANSI {ansi!r}, Unicode {unicode!r}")
        if unicode is not None and unicode != target:
            errors.append(f"its Unicode local path is {unicode!r}, not {target!r}")
    found = working_folder(data, offset, flags)
    print(f"working folder: {found}")
    if found != folder:
        errors.append(f"its working folder is {found!r}, not {folder!r}")
    for error in errors:
        print(f"{shortcut}: {error}", file=sys.stderr)
    sys.exit(1 if errors else 0)


if __name__ == "__main__":
    main()

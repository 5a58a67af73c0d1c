#!/usr/bin/env python3
"""Says how the 64 KiB show's bytes are spent: the code of each source folder, the song (its score
and recipes), the other data, the C runtime's pieces and the import tables, each as it lies in the
unpacked program and as LZMA compresses it alone (the packer compresses them together, a little
better), then the whole program unpacked, compressed and packed, and what the packer's own code
and headers take. Reads the linker's map file beside the programs.
Use: scripts/size-table.py BUILD_DIR (build/size, after make size)"""
import lzma
import os
import re
import struct
import sys

FOLDERS = ["runtime", "music", "scenes", "geometry", "data", "platform"]


def source_folders(top):
    """File name -> folder, for every source of the show's folders."""
    where = {}
    for folder in FOLDERS:
        for root, _, files in os.walk(os.path.join(top, folder)):
            for name in files:
                if name.endswith(".cpp"):
                    where[name] = folder
    return where


def sections(image):
    """(image base, [(name, virtual address, virtual size, raw offset, raw size)]) of a PE file."""
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    count = struct.unpack_from("<H", image, pe + 6)[0]
    optional = struct.unpack_from("<H", image, pe + 20)[0]
    base = struct.unpack_from("<Q", image, pe + 24 + 24)[0]
    table = pe + 24 + optional
    result = []
    for i in range(count):
        name, vsize, va, rsize, roffset = struct.unpack_from("<8sIIII", image, table + 40 * i)
        result.append((name.rstrip(b"\0").decode(), va, vsize, roffset, rsize))
    return base, result


def bytes_at(image, base, table, address, size):
    for _, va, vsize, roffset, rsize in table:
        start = base + va
        if start <= address < start + max(vsize, rsize):
            offset = roffset + address - start
            return image[offset:offset + min(size, max(0, roffset + rsize - offset))]
    return b""


def pieces(map_text):
    """(input section, address, size, object) of every input section the map places."""
    line = re.compile(r"^ (\.[^\s]+)?\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$")
    name = None
    for text in map_text.splitlines():
        if re.match(r"^ \.[^\s]+$", text):
            name = text.strip()
            continue
        m = line.match(text)
        if m:
            yield (m.group(1) or name or "", int(m.group(2), 16), int(m.group(3), 16), m.group(4))
            name = None


def part_of(section, obj, where):
    match = re.search(r"\(([^()]+)\.obj\)$", obj) or re.search(r"([^/]+)\.obj$", obj)
    source = match.group(1) if match else ""
    folder = where.get(source)
    if section.startswith(".idata"):
        return "import tables"
    if folder is None:
        return "C runtime pieces (libgcc, msvcrt stubs)"
    if section.startswith(".text"):
        return f"code: {folder}/"
    if source == "SongImage.cpp":
        return "song: score and recipes"
    return "other data (meshes, glyphs, flower, texts, tables)"


def compressed(data):
    return len(lzma.compress(data, format=lzma.FORMAT_RAW,
                             filters=[{"id": lzma.FILTER_LZMA1, "preset": 9 | lzma.PRESET_EXTREME}]))


def main():
    if len(sys.argv) != 2:
        print(__doc__.splitlines()[-1], file=sys.stderr)
        return 2
    build = sys.argv[1]
    top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    image = open(os.path.join(build, "qelv-64k-unpacked.exe"), "rb").read()
    packed = os.path.getsize(os.path.join(build, "qelv-64k.exe"))
    base, table = sections(image)
    where = source_folders(top)
    parts = {}
    for section, address, size, obj in pieces(open(os.path.join(build, "qelv-64k.map")).read()):
        if size == 0 or section.startswith(".bss") or section.startswith(".debug") or address < base:
            continue
        data = bytes_at(image, base, table, address, size)
        parts.setdefault(part_of(section, obj, where), bytearray()).extend(data)
    print(f"| Part | Bytes in the program | Compressed alone |")
    print(f"|---|---:|---:|")
    order = sorted(parts, key=lambda p: (not p.startswith("code"), p))
    for part in order:
        print(f"| {part} | {len(parts[part]):,} | {compressed(bytes(parts[part])):,} |")
    whole = compressed(image)
    print(f"| the whole program (headers, alignment and all) | {len(image):,} | {whole:,} |")
    print(f"| packed by UPX: qelv-64k.exe | | {packed:,} |")
    print(f"| of it the packer's own code and headers (packed less the compressed program) | | {packed - whole:,} |")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Stamps a linked 32-bit executable with the reference game build's image layout.

Two layouts, told apart by where the linker put the executable's own sections:

- low (the default link): the own sections end below 0x570000; one uninitialised section (no file
  data, execute/read/write) runs from the next section boundary after them up to SizeOfImage 0x2346000.
- upper window (linked with its first section at 0x5D1000 or above): the own sections lie inside
  0x5D0000..0xB40000, a stretch of the image where the host has nothing; one uninitialised section
  fills 0x401000 up to them and a second one runs from their end up to SizeOfImage.

Either way the header's TimeDateStamp and SizeOfImage get the reference values and the sections stay
adjacent. Own sections anywhere else fail the stamp. Running it again on a stamped file changes nothing.

Usage: stamp_reference_layout.py EXE
"""
import struct
import sys

IMAGE_BASE = 0x400000
SIZE_OF_IMAGE = 0x2346000
TIME_DATE_STAMP = 0x52B0847E
OWN_SECTIONS_LIMIT = 0x570000           # absolute address the exe's own sections must stay below
WINDOW_START = 0x5D0000                 # the upper window the host leaves free
WINDOW_END = 0xB40000
SECTION_NAME = b".hostimg"
SECOND_SECTION_NAME = b".hostim2"
SECTION_FLAGS = 0x00000080 | 0x20000000 | 0x40000000 | 0x80000000  # uninit data, execute, read, write
SECTION_HEADER_SIZE = 40


class StampError(Exception):
    pass


def align_up(value, alignment):
    return (value + alignment - 1) // alignment * alignment


def stamp(data):
    if data[:2] != b"MZ":
        raise StampError("not an MZ executable")
    nt = struct.unpack_from("<I", data, 0x3C)[0]
    if data[nt:nt + 4] != b"PE\0\0":
        raise StampError("no PE header")
    file_header = nt + 4
    machine, sections, _, _, _, opt_size, _ = struct.unpack_from("<HHIIIHH", data, file_header)
    if machine != 0x14C:
        raise StampError("not a 32-bit x86 executable (machine 0x%04X)" % machine)
    opt = file_header + 20
    if struct.unpack_from("<H", data, opt)[0] != 0x10B:
        raise StampError("not a PE32 optional header")
    image_base = struct.unpack_from("<I", data, opt + 28)[0]
    section_alignment = struct.unpack_from("<I", data, opt + 32)[0]
    size_of_headers = struct.unpack_from("<I", data, opt + 60)[0]
    if image_base != IMAGE_BASE:
        raise StampError("image base 0x%08X, expected 0x%08X (link flags missing?)" % (image_base, IMAGE_BASE))
    table = opt + opt_size

    own = []
    for i in range(sections):
        header = table + i * SECTION_HEADER_SIZE
        if data[header:header + 8] in (SECTION_NAME, SECOND_SECTION_NAME):
            return data, "already stamped"
        vsize, vaddr, raw_size, raw_ptr = struct.unpack_from("<IIII", data, header + 8)
        own.append((vaddr, vaddr + align_up(max(vsize, raw_size), section_alignment), raw_size, raw_ptr))
    if not own:
        raise StampError("no sections")
    start_rva = min(v[0] for v in own)
    end_rva = max(v[1] for v in own)
    first_raw = min([v[3] for v in own if v[2] and v[3]] + [len(data)])
    room = min(size_of_headers, first_raw)

    def section_header(name, start, end):
        return struct.pack("<8sIIIIIIHHI", name, end - start, start, 0, 0, 0, 0, 0, 0, SECTION_FLAGS)

    out = bytearray(data)
    used = table + sections * SECTION_HEADER_SIZE
    if IMAGE_BASE + start_rva >= WINDOW_START:
        if IMAGE_BASE + end_rva > WINDOW_END:
            raise StampError("the executable's own sections 0x%08X..0x%08X leave the free window 0x%08X..0x%08X" % (
                IMAGE_BASE + start_rva, IMAGE_BASE + end_rva, WINDOW_START, WINDOW_END))
        if used + 2 * SECTION_HEADER_SIZE > room or any(data[used:used + 2 * SECTION_HEADER_SIZE]):
            raise StampError("no room for two more section headers")
        low_start = align_up(size_of_headers, section_alignment)
        high_start = align_up(end_rva, section_alignment)
        out[table:used + 2 * SECTION_HEADER_SIZE] = (
            section_header(SECTION_NAME, low_start, start_rva) + data[table:used] +
            section_header(SECOND_SECTION_NAME, high_start, SIZE_OF_IMAGE))
        added = 2
        note = "own sections 0x%08X..0x%08X inside host range 0x%08X..0x%08X" % (
            IMAGE_BASE + start_rva, IMAGE_BASE + end_rva, IMAGE_BASE + low_start, IMAGE_BASE + SIZE_OF_IMAGE)
    else:
        if IMAGE_BASE + end_rva > OWN_SECTIONS_LIMIT:
            raise StampError("the executable's own sections end at 0x%08X, at or beyond 0x%08X: the host image "
                             "would overlap them (link the target with its sections in the upper window)" % (
                                 IMAGE_BASE + end_rva, OWN_SECTIONS_LIMIT))
        if used + SECTION_HEADER_SIZE > room or any(data[used:used + SECTION_HEADER_SIZE]):
            raise StampError("no room for one more section header")
        high_start = align_up(end_rva, section_alignment)
        out[used:used + SECTION_HEADER_SIZE] = section_header(SECTION_NAME, high_start, SIZE_OF_IMAGE)
        added = 1
        note = "own sections end at 0x%08X; host range 0x%08X..0x%08X" % (
            IMAGE_BASE + end_rva, IMAGE_BASE + high_start, IMAGE_BASE + SIZE_OF_IMAGE)

    struct.pack_into("<H", out, file_header + 2, sections + added)
    struct.pack_into("<I", out, file_header + 4, TIME_DATE_STAMP)
    struct.pack_into("<I", out, opt + 56, SIZE_OF_IMAGE)
    return bytes(out), note


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    path = argv[1]
    with open(path, "rb") as f:
        data = f.read()
    try:
        stamped, note = stamp(data)
    except StampError as e:
        print("stamp_reference_layout: %s: %s" % (path, e), file=sys.stderr)
        return 1
    if stamped is not data:
        with open(path, "wb") as f:
            f.write(stamped)
    print("stamp_reference_layout: %s: %s" % (path, note))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

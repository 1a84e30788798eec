"""The data an installer carries, found in its file through the PE resource table, and damaged copies of it:
a byte flipped inside a resource, a resource taken out of the table, a checksum record made to fit changed data.
The offsets are the file's own, so a test damages exactly what the installer reads."""

import struct
import zlib

PAYLOAD = 103
SKIN_PACK = 101
IMAGE_PACK = 102
AGREEMENT = 104
CHECKSUMS = 105
RT_RCDATA = 10


class Resource:
    def __init__(self, number, offset, size, entry_offset):
        self.number = number
        self.offset = offset  # of the data in the file
        self.size = size
        self.entry_offset = entry_offset  # of its name's directory entry in the file


def _sections(exe):
    pe = struct.unpack_from("<I", exe, 0x3C)[0]
    assert exe[pe:pe + 4] == b"PE\0\0"
    count, = struct.unpack_from("<H", exe, pe + 6)
    optional_size, = struct.unpack_from("<H", exe, pe + 20)
    optional = pe + 24
    magic, = struct.unpack_from("<H", exe, optional)
    directories = optional + (96 if magic == 0x10B else 112)
    resource_rva, _ = struct.unpack_from("<II", exe, directories + 2 * 8)
    sections = []
    for i in range(count):
        at = optional + optional_size + i * 40
        address, raw_size, raw_offset = struct.unpack_from("<III", exe, at + 12)
        sections.append((address, raw_size, raw_offset))
    return resource_rva, sections


def _file_offset(sections, rva):
    for address, raw_size, raw_offset in sections:
        if address <= rva < address + raw_size:
            return raw_offset + rva - address
    raise ValueError(f"address {rva:#x} is in no section's file data")


def _entries(exe, directory):
    named, numbered = struct.unpack_from("<HH", exe, directory + 12)
    for i in range(named + numbered):
        at = directory + 16 + i * 8
        name, target = struct.unpack_from("<II", exe, at)
        yield at, name, target


def rcdata(exe):
    """{number: Resource} of the RCDATA resources with numbers."""
    resource_rva, sections = _sections(exe)
    root = _file_offset(sections, resource_rva)
    found = {}
    for _, type_name, type_target in _entries(exe, root):
        if type_name != RT_RCDATA:
            continue
        for name_at, number, name_target in _entries(exe, root + (type_target & 0x7FFFFFFF)):
            if number & 0x80000000:
                continue
            for _, _, language_target in _entries(exe, root + (name_target & 0x7FFFFFFF)):
                data_rva, size = struct.unpack_from("<II", exe, root + language_target)
                found[number] = Resource(number, _file_offset(sections, data_rva), size, name_at)
                break
    return found


def flipped(exe, number, at):
    """exe with one byte of resource number flipped, at offset `at` inside it (negative: from its end)."""
    resource = rcdata(exe)[number]
    if at < 0:
        at += resource.size
    assert 0 <= at < resource.size
    out = bytearray(exe)
    out[resource.offset + at] ^= 0xFF
    return bytes(out)


def renumbered(exe, number, new_number):
    """exe with resource number's directory entry given another number: to the program it is missing. The new
    number must keep the entries in their order."""
    resource = rcdata(exe)[number]
    out = bytearray(exe)
    struct.pack_into("<I", out, resource.entry_offset, new_number)
    return bytes(out)


def with_checksum_recorded(exe, number):
    """exe with the recorded checksum of resource number made to fit its present bytes, as if it had been built
    so: the start-up check then passes, and the program meets the data as they are."""
    resources = rcdata(exe)
    record = resources[CHECKSUMS]
    data = resources[number]
    out = bytearray(exe)
    rows, = struct.unpack_from("<I", exe, record.offset + 8)
    for i in range(rows):
        at = record.offset + 12 + i * 12
        row_number, _, _ = struct.unpack_from("<III", exe, at)
        if row_number == number:
            crc = zlib.crc32(exe[data.offset:data.offset + data.size]) & 0xFFFFFFFF
            struct.pack_into("<III", out, at, number, data.size, crc)
            return bytes(out)
    raise KeyError(f"resource {number} has no recorded checksum")

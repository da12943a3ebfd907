#!/usr/bin/python3
"""Makes the Windows filter modules of the scan tests in the folder given: 32-bit PE files whose
only section holds the resources ("PiPL", or "PiMI" with "_8BFM"), and a copy of one cut short.
Every file that should be whole is read back with pefile, which must find the same resources.

  TwoFilters.8bf  two PiPL filters: "Blur more" in "Blur", "Emboss" in "Stylize"
  OldStyle.8bf    one PiMI/_8BFM pair: "Sharpen edges" in "Sharpen"
  Refused.8bf     "Accepted" in "Other", then a PiPL whose kind is "8BFM"
  Truncated.8bf   TwoFilters.8bf cut inside its second PiPL
"""
import os
import struct
import sys

import pefile


def key(text):
    return struct.pack('<I', int.from_bytes(text.encode('ascii'), 'big'))


def prop(name, data):
    padded = data + b'\0' * (-len(data) % 4)
    return b'8BIM'[::-1] + key(name) + struct.pack('<II', 0, len(data)) + padded


def pascal(text):
    raw = text.encode('ascii')
    return bytes([len(raw)]) + raw


def pipl(name, category, entry, kind='8BFF'):
    props = [prop('kind', kind.encode('ascii')), prop('name', pascal(name)), prop('catg', pascal(category)),
             prop('wx86', entry.encode('ascii') + b'\0'), prop('fici', b'\1' * 28)]
    return struct.pack('<HiI', 0, 0, len(props)) + b''.join(props)


def resource_section(resources, rva):
    """resources: list of (type name, [(id, bytes)]). The section's bytes at the given address."""
    types = resources
    root_size = 16 + 8 * len(types)
    type_dirs = []
    offset = root_size
    for _, items in types:
        type_dirs.append(offset)
        offset += 16 + 8 * len(items)
    name_dirs = []
    for _, items in types:
        dirs = []
        for _ in items:
            dirs.append(offset)
            offset += 16 + 8
        name_dirs.append(dirs)
    entries = []
    for _, items in types:
        rows = []
        for _ in items:
            rows.append(offset)
            offset += 16
        entries.append(rows)
    strings = []
    for type_name, _ in types:
        strings.append(offset)
        offset += 2 + 2 * len(type_name)
    offset = (offset + 3) & ~3
    datas = []
    for _, items in types:
        rows = []
        for _, data in items:
            rows.append(offset)
            offset = (offset + len(data) + 3) & ~3
        datas.append(rows)
    out = bytearray(offset)

    def directory(at, named, ids):
        struct.pack_into('<IIHHHH', out, at, 0, 0, 4, 0, named, ids)

    directory(0, len(types), 0)
    for t, (type_name, items) in enumerate(types):
        struct.pack_into('<II', out, 16 + 8 * t, 0x80000000 | strings[t], 0x80000000 | type_dirs[t])
        struct.pack_into('<H', out, strings[t], len(type_name))
        out[strings[t] + 2:strings[t] + 2 + 2 * len(type_name)] = type_name.encode('utf-16-le')
        directory(type_dirs[t], 0, len(items))
        for i, (ident, data) in enumerate(items):
            struct.pack_into('<II', out, type_dirs[t] + 16 + 8 * i, ident, 0x80000000 | name_dirs[t][i])
            directory(name_dirs[t][i], 0, 1)
            struct.pack_into('<II', out, name_dirs[t][i] + 16, 1033, entries[t][i])
            struct.pack_into('<IIII', out, entries[t][i], rva + datas[t][i], len(data), 0, 0)
            out[datas[t][i]:datas[t][i] + len(data)] = data
    return bytes(out)


def pe_file(resources):
    rva, raw = 0x1000, 0x200
    section = resource_section(resources, rva)
    raw_size = (len(section) + 0x1FF) & ~0x1FF
    dos = bytearray(64)
    dos[0:2] = b'MZ'
    struct.pack_into('<I', dos, 0x3C, 64)
    coff = struct.pack('<HHIIIHH', 0x14C, 1, 0, 0, 0, 224, 0x2102)
    optional = bytearray(224)
    struct.pack_into('<H', optional, 0, 0x10B)
    struct.pack_into('<III', optional, 28, 0x10000000, 0x1000, 0x200)
    struct.pack_into('<H', optional, 48, 4)
    struct.pack_into('<II', optional, 56, rva + ((len(section) + 0xFFF) & ~0xFFF), 0x200)
    struct.pack_into('<H', optional, 68, 2)
    struct.pack_into('<I', optional, 92, 16)
    struct.pack_into('<II', optional, 96 + 2 * 8, rva, len(section))
    header = struct.pack('<8sIIIIIIHHI', b'.rsrc', len(section), rva, raw_size, raw, 0, 0, 0, 0, 0x40000040)
    head = bytes(dos) + b'PE\0\0' + coff + bytes(optional) + header
    return head + b'\0' * (raw - len(head)) + section + b'\0' * (raw_size - len(section))


def check(path, expected):
    pe = pefile.PE(path)
    found = {}
    for kind in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        found[str(kind.name)] = len(kind.directory.entries)
    pe.close()
    if found != expected:
        sys.exit('%s: pefile reads %r, not %r' % (path, found, expected))


def main():
    folder = sys.argv[1]
    two = [('PiPL', [(16000, pipl('Blur more', 'Blur', 'BlurEntry')),
                     (16001, pipl('Emboss', 'Stylize', 'EmbossEntry'))])]
    files = {
        'TwoFilters.8bf': (two, {'PiPL': 2}),
        'OldStyle.8bf': ([('PiMI', [(1, b'\0\0Sharpen\0')]), ('_8BFM', [(1, b'\0\0Sharpen edges\0')])],
                         {'PiMI': 1, '_8BFM': 1}),
        'Refused.8bf': ([('PiPL', [(16000, pipl('Accepted', 'Other', 'AcceptedEntry')),
                                   (16001, pipl('Refused', 'Other', 'RefusedEntry', kind='8BFM'))])],
                        {'PiPL': 2}),
    }
    for name, (resources, expected) in files.items():
        path = os.path.join(folder, name)
        with open(path, 'wb') as out:
            out.write(pe_file(resources))
        check(path, expected)
    whole = pe_file(two)
    section = resource_section(two[0:], 0x1000)
    # Cut 20 bytes before the end of the second PiPL's data.
    with open(os.path.join(folder, 'Truncated.8bf'), 'wb') as out:
        out.write(whole[:0x200 + len(section) - 20])


if __name__ == '__main__':
    main()

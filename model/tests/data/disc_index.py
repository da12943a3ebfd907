#!/usr/bin/env python3
"""Writes disc-catalogue index files for the folder model's tests, with struct, from a JSON
description, independently of the reader under test:

    python3 disc_index.py description.json

The description has up to three parts, each naming the file it writes:

  "index":   {"path", "kind", "serial", "label", "serialText", "title", "root", "flags", "date",
              "headerLength", "count" (default: the number of records), "truncate" (cut the
              file to that many bytes),
              "records": [{"flags", "index", "thumbnails": [first, second], "time", "author",
                           "caption", "width", "height", "bits", "pages", "size", "info",
                           "format", "texts": [path, notes, third, fourth?],
                           "lengths": [stated text lengths, to lie about them]}]}
  "folders": {"path", "count" (default: the number of folders), "signature" (section byte),
              "folders": [{"selected", "hasPictures", "depth", "parent", "name", "parentPath",
                           "nameLength", "parentLength"}]}
  "store":   {"path", "capacity" (entries per index block, default 200), "count",
              "items": [{"kind", "dib": {"width", "height", "bits", "colour": [r, g, b],
                                         "colorsUsed", "cut"} or "file": bytes of a file}]}

All numbers little-endian; texts are UTF-8 bytes without terminators.
"""

import json
import struct
import sys

PREFIX = bytes([0xB9, 0xEB, 0x9E, 0xB9, 0xEB, 0x9E, 0xB9])


def field(text, size):
    data = text.encode()
    return data + bytes(size - len(data))


def index_file(d):
    records = d.get("records", [])
    header = PREFIX + bytes([0xD0])
    header += struct.pack("<IIII", d.get("headerLength", 5648), d.get("flags", 0), d.get("kind", 1),
                          d.get("serial", 0))
    header += field(d.get("label", ""), 12) + field(d.get("serialText", ""), 32)
    header += struct.pack("<IQ", d.get("count", len(records)), d.get("date", 0))
    header += bytes(80) + field(d.get("title", ""), 80) + bytes(32) + field(d.get("root", ""), 260)
    header += bytes(5648 - len(header))
    assert len(header) == 5648
    out = bytearray(header)
    for r in records:
        block = struct.pack("<IIIiiQ", 228, r.get("flags", 0), r.get("index", 0), *r.get("thumbnails", [-1, -1]),
                            r.get("time", 0))
        block += field(r.get("author", ""), 80) + field(r.get("caption", ""), 80)
        block += struct.pack("<HHHHHHBBHQI", 256, 256, 256, 0, r.get("width", 0), r.get("height", 0),
                             r.get("bits", 0), 0, r.get("pages", 0), r.get("size", 0), r.get("info", 0))
        block += field(r.get("format", ""), 4) + bytes(8)
        assert len(block) == 228
        out += block
        texts = r.get("texts", ["", "", ""])
        lengths = r.get("lengths", [len(t.encode()) for t in texts])
        for text, length in zip(texts, lengths):
            out += struct.pack("<H", length) + text.encode()
    if "truncate" in d:
        del out[d["truncate"]:]
    return bytes(out)


def folder_file(d):
    folders = d.get("folders", [])
    out = bytearray(PREFIX + bytes([d.get("signature", 0xD2)]))
    out += struct.pack("<I", d.get("count", len(folders)))
    for f in folders:
        name, parent = f.get("name", "").encode(), f.get("parentPath", "").encode()
        out += struct.pack("<IIIIII", f.get("selected", 0), f.get("hasPictures", 0), f.get("depth", 0),
                           f.get("parent", 0), f.get("nameLength", len(name)), f.get("parentLength", len(parent)))
        out += name + parent
    return bytes(out)


def packed_dib(d):
    width, height, bits = d["width"], d["height"], d.get("bits", 24)
    stride = (width * bits + 31) // 32 * 4
    colours = d.get("colorsUsed", 0)
    table = b""
    if bits <= 8:
        count = colours or (1 << bits)
        table = b"".join(struct.pack("<BBBB", i % 256, 255 - i % 256, 0, 0) for i in range(count))
    # biSizeImage says 0, as many writers leave it; the rows are there all the same.
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, 0, 2835, 2835, colours, 0)
    r, g, b = d.get("colour", [0, 0, 0])
    if bits == 24:
        row = bytes([b, g, r]) * width
    else:
        row = bytes([1]) * ((width * bits + 7) // 8)
    row += bytes(stride - len(row))
    data = header + table + row * height
    return data[:len(data) - d.get("cut", 0)]


def store_file(d):
    items = d.get("items", [])
    capacity = d.get("capacity", 200)
    blocks = max(1, (len(items) + capacity - 1) // capacity)
    block_bytes = 16 + 20 * capacity
    data_at = 260 + blocks * block_bytes
    payloads = []
    for item in items:
        if "dib" in item:
            payloads.append(packed_dib(item["dib"]))
        else:
            with open(item["file"], "rb") as f:
                payloads.append(f.read())
    offsets, at = [], data_at
    for p in payloads:
        offsets.append(at)
        at += 32 + len(p)
    header = PREFIX + bytes([0xD1]) + struct.pack("<IiiiIii", d.get("count", len(items)), 260, -1, -1, at, 0, 260)
    out = bytearray(header + bytes(260 - len(header)))
    for b in range(blocks):
        first = b * capacity
        last = min(len(items), first + capacity) - 1
        following = 260 + (b + 1) * block_bytes if b + 1 < blocks else 0
        block = bytearray(struct.pack("<iiii", capacity, first, last, following) + bytes(20 * capacity))
        for n in range(first, last + 1):
            struct.pack_into("<iiiii", block, 16 + 20 * (n - first), offsets[n], 0, len(payloads[n]), 0, 0)
        out += block
    for item, p in zip(items, payloads):
        out += struct.pack("<iQ", item["kind"], 0) + bytes(20) + p
    return bytes(out)


def main():
    with open(sys.argv[1]) as f:
        description = json.load(f)
    for part, make in (("index", index_file), ("folders", folder_file), ("store", store_file)):
        if part in description:
            with open(description[part]["path"], "wb") as f:
                f.write(make(description[part]))


main()

#!/usr/bin/env python3
"""Makes the FlashPix pictures that the FlashPix decoder's tests read, each with the pixels it
must decode to.

    make_fpx.py <folder>

The structured storage is written with libgsf (its Python binding), the property sets by hand
from their published layout, JPEG tiles by Pillow. Every file is read back with olefile, which
must find each stream with the bytes written. Writes <name>.fpx, and for the pictures that are
decoded <name>.ppm or <name>.pgm (what the chosen resolution decodes to, unturned).
"""
import io
import os
import struct
import sys

import gi

gi.require_version("Gsf", "1")
from gi.repository import Gsf  # noqa: E402
import olefile  # noqa: E402
from PIL import Image  # noqa: E402


def guid(first, second, third, rest):
    return struct.pack("<IHH", first, second, third) + rest.to_bytes(8, "big")


ROOT_CLASS = guid(0x56616700, 0xC154, 0x11CE, 0x855300AA00A1F95B)
GLOBAL_INFO = guid(0x56616F00, 0xC154, 0x11CE, 0x855300AA00A1F95B)
IMAGE_CONTENTS = guid(0x56616400, 0xC154, 0x11CE, 0x855300AA00A1F95B)
OTHER_SET = guid(0x12345678, 0x1234, 0x1234, 0x1122334455667788)
VT_UI4, VT_BLOB, VT_VECTOR_UI4, VT_VECTOR_R4 = 0x13, 0x41, 0x1013, 0x1004
MONOCHROME, PHOTOYCC, RGB = 1, 2, 3


def property_set(format_id, properties):
    """A property-set stream of one section; properties: (id, type, value bytes)."""
    pairs, body = b"", b""
    start = 8 + 8 * len(properties)
    for ident, kind, value in properties:
        pairs += struct.pack("<II", ident, start + len(body))
        item = struct.pack("<I", kind) + value
        body += item + b"\0" * (-len(item) % 4)
    section = struct.pack("<II", 8 + len(pairs) + len(body), len(properties)) + pairs + body
    header = struct.pack("<HHI", 0xFFFE, 0, 0x00020005) + bytes(16) + struct.pack("<I", 1) + format_id
    return header + struct.pack("<I", 48) + section


def words(*values):
    return struct.pack("<%dI" % len(values), *values)


def blob(data):
    return struct.pack("<I", len(data)) + data


class Writer:
    """A compound file written with libgsf; remembers each stream to check it afterwards."""

    def __init__(self, path, class_id):
        self.path = path
        self.output = Gsf.OutputStdio.new(path)
        self.root = Gsf.OutfileMSOle.new(self.output)
        self.root.set_class_id(list(class_id))
        self.streams = {}

    def stream(self, parent, path, data):
        child = parent.new_child(path[-1], False)
        child.write(data)
        child.close()
        self.streams[tuple(path)] = data

    def close(self):
        self.root.close()
        check = olefile.OleFileIO(self.path)
        assert check.root.clsid.replace("-", "") == self.class_text(), check.root.clsid
        for path, data in self.streams.items():
            assert check.openstream(list(path)).read() == data, path
        check.close()

    def class_text(self):
        raw = self.class_id_bytes
        first, second, third = struct.unpack("<IHH", raw[:8])
        return "%08X%04X%04X%s" % (first, second, third, raw[8:].hex().upper())


def jpeg_parts(data):
    """A JPEG interchange stream split into an abbreviated table stream and an abbreviated
    image without tables."""
    tables, image = b"\xff\xd8", b"\xff\xd8"
    at = 2
    while True:
        marker = data[at + 1]
        length = struct.unpack(">H", data[at + 2:at + 4])[0]
        segment = data[at:at + 2 + length]
        if marker == 0xDA:
            image += data[at:]
            break
        if marker in (0xDB, 0xC4):
            tables += segment
        else:
            image += segment
        at += 2 + length
    return tables + b"\xff\xd9", image


class Level:
    """One resolution: its size, colour space, channels and how its tiles are stored."""

    def __init__(self, width, height, space, channels, tiles, stream_header=True, entry=16):
        self.width, self.height, self.space, self.channels = width, height, space, channels
        self.tiles = tiles  # (compression, subtype, bytes) per tile, row by row
        self.stream_header, self.entry = stream_header, entry


def colour_description(space, channels):
    return blob(struct.pack("<I", channels) + b"".join(struct.pack("<I", space << 16 | i) for i in range(channels)))


def write_fpx(path, width, height, levels, class_id=ROOT_CLASS, transform=None, tables=None):
    """levels: the stored resolutions, smallest first, the last the full size; transform: the
    view's 16 floats, or None for a view without one."""
    writer = Writer(path, class_id)
    writer.class_id_bytes = class_id
    root = writer.root
    # A property set of another kind first, which the decoder must pass over.
    writer.stream(root, ["\x05Other"], property_set(OTHER_SET, [(0x00010100, VT_VECTOR_UI4, words(1, 9))]))
    writer.stream(root, ["\x05Global Info"], property_set(GLOBAL_INFO, [(0x00010100, VT_VECTOR_UI4, words(1, 1))]))
    if transform is None:
        writer.stream(root, ["\x05Data Object 000001"],
                      property_set(OTHER_SET, [(0x00010100, VT_UI4, words(0x10000)), (0x00010101, VT_UI4, words(0))]))
        image_number = 1
    else:
        writer.stream(root, ["\x05Data Object 000001"],
                      property_set(OTHER_SET, [(0x00010100, VT_UI4, words(5)), (0x00010101, VT_UI4, words(2))]))
        writer.stream(root, ["\x05Transform 000002"],
                      property_set(OTHER_SET, [(0x00010100, VT_VECTOR_UI4, words(1, 3)),
                                               (0x10000003, VT_VECTOR_R4,
                                                struct.pack("<I16f", 16, *transform))]))
        image_number = 3
    store = root.new_child("Data Object Store %06u" % image_number, True)
    highest = 0
    tiles_across = (max(width, height) + 63) // 64
    while tiles_across > 1:
        tiles_across = (tiles_across + 1) // 2
        highest += 1
    first = highest + 1 - len(levels)
    contents = [(0x01000000, VT_UI4, words(len(levels))), (0x01000002, VT_UI4, words(width)),
                (0x01000003, VT_UI4, words(height))]
    for number, level in enumerate(levels, first):
        base = 0x02000000 + number * 0x10000
        contents += [(base, VT_UI4, words(level.width)), (base + 1, VT_UI4, words(level.height)),
                     (base + 2, VT_BLOB, colour_description(level.space, level.channels))]
    for selector, data in (tables or {}).items():
        contents.append((0x03000001 + selector * 0x10000, VT_BLOB, blob(data)))
    prefix = ["Data Object Store %06u" % image_number]
    writer.stream(store, prefix + ["\x05Image Contents"], property_set(IMAGE_CONTENTS, contents))
    for number, level in enumerate(levels, first):
        storage = store.new_child("Resolution %04u" % number, True)
        stream_header = struct.pack("<HH", 0xFFFE, 0) + bytes(24) if level.stream_header else b""
        data, table = stream_header, b""
        for compression, subtype, stored in level.tiles:
            table += struct.pack("<IIII", len(data) - len(stream_header), len(stored), compression, subtype)
            table += bytes(level.entry - 16)
            data += stored
        header = words(36, level.width, level.height, len(level.tiles), 64, 64, level.channels, 36, level.entry)
        names = prefix + ["Resolution %04u" % number]
        writer.stream(storage, names + ["Subimage 0000 Header"], stream_header + header + table)
        writer.stream(storage, names + ["Subimage 0000 Data"], data)
        storage.close()
    store.close()
    writer.close()


def tile_grid(width, height):
    return [(row, column) for row in range((height + 63) // 64) for column in range((width + 63) // 64)]


def one_colour_level(width, height):
    """RGB tiles of one colour each, the colour telling the tile's place."""
    tiles = [(1, (row * 20 + 5) | (column * 9 + 3) << 8 | 77 << 16, b"") for row, column in tile_grid(width, height)]
    return Level(width, height, RGB, 3, tiles)


def write_picture(path, image):
    image.save(path)


def big_cases(folder):
    """3000 x 2000 with every level stored, and with only the three largest."""
    sizes = [(3000 >> k, 2000 >> k) for k in range(6, -1, -1)]
    sizes[0] = (47, 32)
    levels = [one_colour_level(w, h) for w, h in sizes]
    write_fpx(os.path.join(folder, "big.fpx"), 3000, 2000, levels)
    write_fpx(os.path.join(folder, "big-top.fpx"), 3000, 2000, levels[4:])
    # What the 750 x 500 level decodes to.
    picture = Image.new("RGB", (750, 500))
    for row, column in tile_grid(750, 500):
        picture.paste((row * 20 + 5, column * 9 + 3, 77), (column * 64, row * 64, column * 64 + 64, row * 64 + 64))
    write_picture(os.path.join(folder, "big-750.ppm"), picture)


def source_picture(width, height):
    picture = Image.new("RGB", (width, height))
    picture.putdata([((x * 5 + y) % 256, (y * 7 + 30) % 256, (x * y // 3) % 256)
                     for y in range(height) for x in range(width)])
    return picture


def tile_of(picture, row, column):
    return picture.crop((column * 64, row * 64, column * 64 + 64, row * 64 + 64))


def jpeg_case(folder):
    """150 x 100 RGB in JPEG tiles that share their tables (selector 1), converted by the JPEG
    library (subtype byte 2 is 1); a grey level below it in tiles with their own tables."""
    picture = source_picture(150, 100)
    tiles, decoded = [], Image.new("RGB", (150, 100))
    shared = None
    for row, column in tile_grid(150, 100):
        out = io.BytesIO()
        tile_of(picture, row, column).save(out, "JPEG", quality=85)
        tables, image = jpeg_parts(out.getvalue())
        shared = shared or tables
        # All tiles are written with the first tile's tables, which are Pillow's for the quality.
        assert tables == shared
        tiles.append((2, 1 << 24 | 1 << 16, image))
        decoded.paste(Image.open(io.BytesIO(out.getvalue())).convert("RGB"), (column * 64, row * 64))
    full = Level(150, 100, RGB, 3, tiles, stream_header=False, entry=20)
    grey_tiles, grey = [], Image.new("L", (75, 50))
    small = picture.resize((75, 50)).convert("L")
    for row, column in tile_grid(75, 50):
        out = io.BytesIO()
        tile_of(small, row, column).save(out, "JPEG", quality=90)
        grey_tiles.append((2, 0, out.getvalue()))
        grey.paste(Image.open(io.BytesIO(out.getvalue())), (column * 64, row * 64))
    level = Level(75, 50, MONOCHROME, 1, grey_tiles)
    write_fpx(os.path.join(folder, "jpeg.fpx"), 150, 100, [level, full], tables={1: shared})
    write_picture(os.path.join(folder, "jpeg.ppm"), decoded)
    write_picture(os.path.join(folder, "jpeg-grey.pgm"), grey)


def raw_tiles(picture, channels, extra):
    """Uncompressed tiles of a picture: its red, green, blue samples and `extra` more each."""
    tiles = []
    for row, column in tile_grid(*picture.size):
        tile = tile_of(picture, row, column).convert("RGB")
        samples = bytearray()
        for value in tile.getdata():
            samples += bytes(value[:channels]) + bytes([199] * extra)
        tiles.append((0, 0, bytes(samples)))
    return tiles


def raw_cases(folder):
    """Uncompressed RGB with a fourth sample that goes, and two-channel monochrome; both turned
    by each quarter turn of the view."""
    picture = source_picture(100, 70)
    write_picture(os.path.join(folder, "raw.ppm"), picture)
    grey = picture.convert("L")
    write_picture(os.path.join(folder, "raw-grey.pgm"), grey)
    turns = {0: None, 90: [0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1],
             180: [-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1],
             270: [0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]}
    for angle, matrix in turns.items():
        level = Level(100, 70, RGB, 4, raw_tiles(picture, 3, 1), stream_header=angle % 180 == 0)
        write_fpx(os.path.join(folder, "raw-%d.fpx" % angle), 100, 70, [level], transform=matrix)
    tiles = []
    for row, column in tile_grid(100, 70):
        samples = bytearray()
        for value in tile_of(grey, row, column).getdata():
            samples += bytes([value, 7])
        tiles.append((0, 0, bytes(samples)))
    write_fpx(os.path.join(folder, "raw-grey.fpx"), 100, 70, [Level(100, 70, MONOCHROME, 2, tiles)],
              transform=turns[90])


def other_class_case(folder):
    level = one_colour_level(64, 64)
    write_fpx(os.path.join(folder, "other-class.fpx"), 64, 64, [level],
              class_id=guid(0x00020906, 0, 0, 0xC000000000000046))


def oversized_tile_case(folder):
    """Uncompressed RGB whose second tile is stored one byte longer than 16384 bytes."""
    tiles = raw_tiles(source_picture(100, 70), 3, 1)
    tiles[1] = (0, 0, tiles[1][2] + b"\0")
    write_fpx(os.path.join(folder, "oversized-tile.fpx"), 100, 70, [Level(100, 70, RGB, 4, tiles)])


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    big_cases(folder)
    jpeg_case(folder)
    raw_cases(folder)
    other_class_case(folder)
    oversized_tile_case(folder)


if __name__ == "__main__":
    main()

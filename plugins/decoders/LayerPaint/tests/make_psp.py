#!/usr/bin/env python3
"""Makes the Paint Shop Pro pictures that the PSP decoder's tests read, each with the pixels
it must decode to.

    make_psp.py <folder> [group...]

Groups: layers, bank, jpeg, composite, runs, merge (all when none is named). Writes <name>.psp and <name>.ppm (the expected picture, red, green, blue) for every case;
JPEG composites also get <name>.jpg, the stream inside them, made by cjpeg. The files are
written from the published layout of the format with Python's struct and zlib alone.
"""
import os
import struct
import subprocess
import sys
import zlib

SIGNATURE = b"Paint Shop Pro Image File\n\x1a".ljust(32, b"\0")
NONE, RLE, DEFLATE, JPEG = 0, 1, 2, 3


def file_header(major):
    return SIGNATURE + struct.pack("<HH", major, 0)


def block(version, ident, body):
    if version == 3:
        return b"~BK\0" + struct.pack("<HII", ident, len(body), len(body)) + body
    return b"~BK\0" + struct.pack("<HI", ident, len(body)) + body


def attributes(version, width, height, depth, compression, layers=1):
    fields = struct.pack("<iidBHHHIBIiH", width, height, 72.0, 1, compression, depth,
                         1 if depth != 24 else 3, 1 << depth if depth <= 8 else 0, 0,
                         width * height * max(depth // 8, 1), 0, layers)
    if version == 3:
        return block(3, 0, fields)
    return block(version, 0, struct.pack("<I", 46) + fields + struct.pack("<I", 1))


def stride(width, depth):
    return (width * depth + 31) // 32 * 4


def rle_row(row):
    """Literal runs of up to 128 bytes, repeats of 3 to 127 equal bytes; never across rows."""
    out = bytearray()
    i = 0
    while i < len(row):
        j = i
        while j < len(row) and row[j] == row[i] and j - i < 127:
            j += 1
        if j - i >= 3:
            out += bytes([128 + j - i, row[i]])
            i = j
            continue
        k = i
        while k < len(row) and k - i < 128:
            if k + 2 < len(row) and row[k] == row[k + 1] == row[k + 2]:
                break
            k += 1
        out += bytes([k - i]) + bytes(row[i:k])
        i = k
    return bytes(out)


def compress(rows, compression):
    if compression == RLE:
        return b"".join(rle_row(r) for r in rows)
    data = b"".join(bytes(r) for r in rows)
    return zlib.compress(data) if compression == DEFLATE else data


def channel(version, data, expanded, bitmap_type, channel_type):
    if version == 3:
        chunk = struct.pack("<IIHH", len(data), expanded, bitmap_type, channel_type)
    else:
        chunk = struct.pack("<IIIHH", 16, len(data), expanded, bitmap_type, channel_type)
    return block(version, 5, chunk + data)


def palette_block(version, palette):
    entries = b"".join(bytes([b, g, r, 0]) for (r, g, b) in palette)
    if version == 3:
        return block(3, 2, struct.pack("<I", len(palette)) + entries)
    return block(version, 2, struct.pack("<II", 8, len(palette)) + entries)


class Picture:
    """Pixels: for depth 24 (red, green, blue) tuples, else palette indexes."""

    def __init__(self, width, height, depth, pixel, palette=None):
        self.width, self.height, self.depth = width, height, depth
        self.pixels = [[pixel(x, y) for x in range(width)] for y in range(height)]
        self.palette = palette

    def plane_rows(self, plane):
        """The rows of one channel as the file stores them: one byte a pixel, or packed
        1- and 4-bit indexes in rows padded to 4 bytes."""
        rows = []
        for line in self.pixels:
            if self.depth == 24:
                rows.append(bytes(p[plane] for p in line))
            elif self.depth == 8:
                rows.append(bytes(line))
            else:
                row = bytearray(stride(self.width, self.depth))
                per = 8 // self.depth
                for x, v in enumerate(line):
                    row[x // per] |= v << (8 - self.depth * (1 + x % per))
                rows.append(bytes(row))
        return rows

    def channels(self, version, compression, bitmap_type=0):
        planes = [0, 1, 2] if self.depth == 24 else [None]
        out = b""
        for i, plane in enumerate(planes):
            rows = self.plane_rows(plane if plane is not None else 0)
            expanded = sum(len(r) for r in rows)
            out += channel(version, compress(rows, compression), expanded, bitmap_type,
                           i + 1 if self.depth == 24 else 0)
        return out

    def rgb(self):
        if self.depth == 24:
            return [list(line) for line in self.pixels]
        return [[self.palette[v] for v in line] for line in self.pixels]


def write_ppm(path, rows):
    height, width = len(rows), len(rows[0])
    with open(path, "wb") as out:
        out.write(b"P6\n%d %d\n255\n" % (width, height))
        for line in rows:
            out.write(bytes(c for p in line for c in p))


def rect(left, top, right, bottom):
    return struct.pack("<iiii", left, top, right, bottom)


def layer_info_v5(width, height):
    name = b"Layer"
    rest = (struct.pack("<B", 0) + rect(0, 0, width, height) + rect(0, 0, width, height) +
            struct.pack("<BBBBB", 255, 0, 1, 0, 0) + rect(0, 0, 0, 0) + rect(0, 0, 0, 0) +
            struct.pack("<BBBH", 0, 0, 0, 0) + bytes(40))
    assert len(rest) == 115
    return struct.pack("<IH", 4 + 2 + len(name) + len(rest), len(name)) + name + rest


def layer_bank_v5(version, picture, compression):
    bitmap = struct.pack("<IHH", 8, 1, 3 if picture.depth == 24 else 1)
    layer = block(version, 4, layer_info_v5(picture.width, picture.height) + bitmap +
                  picture.channels(version, compression))
    return block(version, 3, layer)


def layer_info_v3(image_rect, saved_rect, opacity=255, blend=0, visible=1, mask_rect=(0, 0, 0, 0),
                  saved_mask_rect=(0, 0, 0, 0), channels=1, ranges=None):
    info = (b"Layer".ljust(256, b"\0") + struct.pack("<B", 0) + rect(*image_rect) + rect(*saved_rect) +
            struct.pack("<BBBBB", opacity, blend, visible, 0, 0) + rect(*mask_rect) + rect(*saved_mask_rect) +
            struct.pack("<BBB", 0, 0, 0) + struct.pack("<H", 1 if ranges else 0) +
            (ranges or bytes(40)) + struct.pack("<HH", 1, channels))
    assert len(info) == 375
    return info


def simple_layer_v3(picture, compression):
    info = layer_info_v3((0, 0, picture.width, picture.height), (0, 0, picture.width, picture.height),
                         channels=3 if picture.depth == 24 else 1)
    return block(3, 4, info + picture.channels(3, compression))


def colour_pixel(x, y):
    return ((x * 7 + y * 3) % 256, (y * 11 + 40) % 256, (x * y + 5 * x) % 256)


def grey_palette(depth):
    levels = 1 << depth
    return [((i * 37 + 5) % 256, (i * 91 + 17) % 256, (255 - i * 13) % 256) for i in range(levels)]


def write(folder, name, data, picture_rows):
    with open(os.path.join(folder, name + ".psp"), "wb") as out:
        out.write(data)
    write_ppm(os.path.join(folder, name + ".ppm"), picture_rows)


def layer_bank_cases(folder):
    """Every depth and compression through the layer bank, in versions 5 and 3."""
    names = {NONE: "none", RLE: "rle", DEFLATE: "deflate"}
    for depth in (1, 4, 8, 24):
        palette = grey_palette(depth) if depth != 24 else None
        levels = 1 << depth if depth != 24 else 0
        pixel = colour_pixel if depth == 24 else (lambda x, y, n=levels: (x * 5 + y * 3 + (x // 4) * y) % n)
        picture = Picture(37, 23, depth, pixel, palette)
        for compression in (NONE, RLE, DEFLATE):
            data = file_header(5) + attributes(5, 37, 23, depth, compression)
            if palette:
                data += palette_block(5, palette)
            data += layer_bank_v5(5, picture, compression)
            write(folder, "v5-%d-%s" % (depth, names[compression]), data, picture.rgb())
            if depth in (8, 24):
                data = file_header(3) + attributes(3, 37, 23, depth, compression)
                if palette:
                    data += palette_block(3, palette)
                data += block(3, 3, simple_layer_v3(picture, compression))
                write(folder, "v3-%d-%s" % (depth, names[compression]), data, picture.rgb())


def composite_v5(picture, compression):
    attributes_block = block(5, 17, struct.pack("<IiiHHHIH", 24, picture.width, picture.height, picture.depth,
                                                compression, 3, 0, 1))
    bitmap = struct.pack("<IHH", 8, 1, 3)
    return attributes_block, block(5, 19, bitmap + picture.channels(5, compression))


def bank_cases(folder):
    """A composite bank with a thumbnail and the full picture, in both orders, before a layer
    bank with other pixels."""
    full = Picture(800, 600, 24, lambda x, y: (x % 256, y % 256, (x + y) // 8 % 256))
    thumb = Picture(150, 113, 24, lambda x, y: (255 - x, 255 - y, 128))
    layer = Picture(800, 600, 24, lambda x, y: (7, 77, 177))
    for name, order in (("v5-bank", (thumb, full)), ("v5-bank-reversed", (full, thumb))):
        parts = [composite_v5(p, DEFLATE) for p in order]
        bank = block(5, 16, struct.pack("<II", 8, len(parts)) + b"".join(a for a, _ in parts) +
                     b"".join(i for _, i in parts))
        data = file_header(5) + attributes(5, 800, 600, 24, DEFLATE) + bank + layer_bank_v5(5, layer, DEFLATE)
        write(folder, name, data, full.rgb())
        write_ppm(os.path.join(folder, name + "-thumb.ppm"), thumb.rgb())
        write_ppm(os.path.join(folder, name + "-layer.ppm"), layer.rgb())


def jpeg_case(folder, name, width, height, grey):
    pixel = (lambda x, y: ((x * 3 + y) % 256,) * 3) if grey else (
        lambda x, y: ((x // 5) % 256, (y // 4) % 256, (x * y // 97) % 256))
    picture = Picture(width, height, 24, pixel)
    source = os.path.join(folder, name + "-source.ppm")
    write_ppm(source, picture.rgb())
    jpg = os.path.join(folder, name + ".jpg")
    subprocess.run(["cjpeg", "-quality", "90"] + (["-grayscale"] if grey else []) + ["-outfile", jpg, source],
                   check=True)
    stream = open(jpg, "rb").read()
    attributes_block = block(5, 17, struct.pack("<IiiHHHIH", 24, width, height, 24, JPEG, 3, 0, 1))
    image = block(5, 18, struct.pack("<IIIH", 14, len(stream), width * height * 3, 0) + stream)
    bank = block(5, 16, struct.pack("<II", 8, 1) + attributes_block + image)
    data = file_header(5) + attributes(5, width, height, 24, DEFLATE) + bank
    with open(os.path.join(folder, name + ".psp"), "wb") as out:
        out.write(data)


def composite_v3_case(folder):
    picture = Picture(19, 9, 24, colour_pixel)
    other = Picture(19, 9, 24, lambda x, y: (1, 2, 3))
    attrs = struct.pack("<iiHHHIIH", 19, 9, 24, RLE, 3, 0, 0, 3)
    composite = block(3, 9, attrs + picture.channels(3, RLE))
    data = file_header(3) + attributes(3, 19, 9, 24, RLE) + composite + block(3, 3, simple_layer_v3(other, RLE))
    write(folder, "v3-composite", data, picture.rgb())


def run_counts_case(folder):
    """One 257-pixel row: 128 literal bytes, a repeat of one byte once (count 129), 128 more
    literal bytes."""
    literal = bytes(range(128))
    row = literal + bytes([200]) + bytes(range(255, 127, -1))
    encoded = bytes([128]) + literal + bytes([129, 200]) + bytes([128]) + bytes(range(255, 127, -1))
    palette = [(i, i, i) for i in range(256)]
    layer = block(5, 4, layer_info_v5(257, 1) + struct.pack("<IHH", 8, 1, 1) +
                  channel(5, encoded, 257, 0, 0))
    data = file_header(5) + attributes(5, 257, 1, 8, RLE) + palette_block(5, palette) + block(5, 3, layer)
    write(folder, "v5-run-counts", data, [[palette[v] for v in row]])


def merged_layer(picture, image_rect, compression, transparency=None, user=None, **info):
    """A version-3 layer of a merged picture: its pixels, then its masks' planes (bytes a pixel)."""
    saved = (0, 0, picture.width, picture.height)
    data = picture.channels(3, compression)
    channels = 3
    if transparency is not None:
        rows = [bytes(transparency(x, y) for x in range(picture.width)) for y in range(picture.height)]
        data += channel(3, compress(rows, compression), picture.width * picture.height, 1, 0)
        channels += 1
    if user is not None:
        (mask_rect, saved_mask, plane) = user
        w, h = saved_mask[2] - saved_mask[0], saved_mask[3] - saved_mask[1]
        rows = [bytes(plane(x, y) for x in range(w)) for y in range(h)]
        data += channel(3, compress(rows, compression), w * h, 2, 0)
        channels += 1
        info.update(mask_rect=mask_rect, saved_mask_rect=saved_mask)
    return block(3, 4, layer_info_v3(image_rect, saved, channels=channels, **info) + data)


def merge_cases(folder):
    width, height = 24, 16
    # A layer without masks, partly off the canvas, shown opaque; a masked layer over it whose
    # mask hides it wholly, which makes the picture one to merge.
    bottom = Picture(30, 10, 24, colour_pixel)
    hidden = Picture(width, height, 24, lambda x, y: (255, 0, 255))
    layers = (merged_layer(bottom, (-3, 4, 27, 14), DEFLATE) +
              merged_layer(hidden, (0, 0, width, height), DEFLATE, transparency=lambda x, y: 0) +
              merged_layer(hidden, (0, 0, width, height), DEFLATE, visible=0))
    expected = [[(0, 0, 0)] * width for _ in range(height)]
    for y in range(10):
        for x in range(30):
            cx, cy = x - 3, y + 4
            if 0 <= cx < width and 0 <= cy < height:
                expected[cy][cx] = bottom.pixels[y][x]
    data = file_header(3) + attributes(3, width, height, 24, DEFLATE, 3) + block(3, 3, layers)
    write(folder, "v3-merge-opaque", data, expected)

    # Overlay of 200 over 200 through an opaque mask at full opacity: 233 blended back by the
    # weight 2 towards the canvas, 232. Outside the top layer the bottom one shows.
    grey = Picture(width, height, 24, lambda x, y: (200, 200, 200))
    top = Picture(8, 8, 24, lambda x, y: (200, 200, 200))
    layers = (merged_layer(grey, (0, 0, width, height), RLE) +
              merged_layer(top, (4, 4, 12, 12), RLE, transparency=lambda x, y: 255, blend=10))
    expected = [[(232,) * 3 if 4 <= x < 12 and 4 <= y < 12 else (200,) * 3 for x in range(width)]
                for y in range(height)]
    data = file_header(3) + attributes(3, width, height, 24, RLE, 2) + block(3, 3, layers)
    write(folder, "v3-merge-overlay", data, expected)

    # A user mask covering the left half of the top layer: the right half stays hidden.
    user = ((0, 0, width, height), (0, 0, width // 2, height), lambda x, y: 255)
    layers = (merged_layer(grey, (0, 0, width, height), NONE) +
              merged_layer(Picture(width, height, 24, lambda x, y: (0, 0, 0)), (0, 0, width, height), NONE,
                           transparency=lambda x, y: 255, user=user))
    # Weight: 256 - (255 x (255 x 255 >> 8) >> 8) = 3; black blended towards 200: 200 x 3 >> 8 = 2.
    expected = [[(2,) * 3 if x < width // 2 else (200,) * 3 for x in range(width)] for y in range(height)]
    data = file_header(3) + attributes(3, width, height, 24, NONE, 2) + block(3, 3, layers)
    write(folder, "v3-merge-user-mask", data, expected)


GROUPS = {
    "layers": layer_bank_cases,
    "bank": bank_cases,
    "jpeg": lambda folder: (jpeg_case(folder, "v5-jpeg", 1600, 1200, False),
                            jpeg_case(folder, "v5-jpeg-grey", 64, 48, True)),
    "composite": composite_v3_case,
    "runs": run_counts_case,
    "merge": merge_cases,
}


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for group in sys.argv[2:] or GROUPS:
        GROUPS[group](folder)


if __name__ == "__main__":
    main()

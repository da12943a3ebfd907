#!/usr/bin/env python3
"""Writes the ICN pictures the decoder's tests read into the folder given, with struct alone,
and beside each picture that decodes the pixels it must give as a plain pixmap (".ppm").

An ICN file: a 72-byte header (the magic " 9642916"; at offset 8 the colour map's length in
bytes, at 24 the bytes per pixel, at 40 the width and at 48 the height, as decimal text), the
colour map (all reds, then all greens, then all blues) and the rows, top row first, without
fill bytes; 24-bit rows hold blue, green and red."""
import os
import struct
import sys


def header(map_length, bytes_per_pixel, width, height, magic=b" 9642916", pad=b" "):
    fields = [(0, magic), (8, b"%d" % map_length), (24, b"%d" % bytes_per_pixel), (40, b"%d" % width),
              (48, b"%d" % height)]
    out = bytearray(pad * 72)
    for offset, text in fields:
        out[offset:offset + len(text)] = text
    return bytes(out)


def colour_map(palette):
    return bytes(r for r, _, _ in palette) + bytes(g for _, g, _ in palette) + bytes(b for _, _, b in palette)


def plain(width, height, pixels):
    rows = "\n".join(" ".join("%d %d %d" % pixel for pixel in pixels[y * width:(y + 1) * width]) for y in range(height))
    return ("P3\n%d %d\n255\n%s\n" % (width, height, rows)).encode()


def indexed(name, palette, width, height, index, files, pad=b" "):
    """An 8-bit picture; indices past the palette show its last colour."""
    indices = [index(x, y) for y in range(height) for x in range(width)]
    files[name + ".icn"] = (header(3 * len(palette), 1, width, height, pad=pad) + colour_map(palette) +
                            bytes(indices))
    files[name + ".ppm"] = plain(width, height, [palette[min(i, len(palette) - 1)] for i in indices])


def main(folder):
    files = {}
    ramp = [((i * 7) % 256, (255 - i) % 256, (i * 13 + 5) % 256) for i in range(256)]
    indexed("palette", ramp, 13, 7, lambda x, y: (x * 19 + y * 31) % 256, files)
    # Four colours, and indices up to 255.
    indexed("small-palette", ramp[40:44], 9, 4, lambda x, y: (x * 3 + y * 64) % 256, files, pad=b"\0")
    # File rows of 3 bytes, DIB rows of 4.
    indexed("width-3", ramp[:16], 3, 5, lambda x, y: x + 3 * y, files)
    width, height = 11, 6
    pixels = [((x * 23) % 256, (y * 40) % 256, (x * y * 9) % 256) for y in range(height) for x in range(width)]
    rgb_rows = b"".join(struct.pack("3B", b, g, r) for r, g, b in pixels)
    files["rgb.icn"] = header(0, 3, width, height) + rgb_rows
    files["rgb.ppm"] = plain(width, height, pixels)
    # A colour map before 24-bit rows is passed over.
    files["rgb-with-map.icn"] = header(6, 3, width, height) + colour_map(ramp[:2]) + rgb_rows
    files["rgb-with-map.ppm"] = plain(width, height, pixels)
    files["map-768.icn"] = header(768, 1, 2, 1) + colour_map(ramp) + bytes([0, 255])
    files["map-771.icn"] = header(771, 1, 2, 1) + colour_map(ramp) + bytes(3) + bytes([0, 255])
    files["bytes-2.icn"] = header(0, 2, 2, 1) + bytes(4)
    files["bad-magic.icn"] = header(0, 3, 1, 1, magic=b" 9642917") + bytes(3)
    files["zero-width.icn"] = header(0, 3, 0, 1)
    files["negative-height.icn"] = header(0, 3, 1, -1)
    files["no-colours.icn"] = header(0, 1, 2, 2) + bytes(4)
    files["too-large.icn"] = header(0, 3, 40000, 40000)
    files["short-header.icn"] = header(0, 3, 1, 1)[:71]
    files["cut-map.icn"] = header(768, 1, 2, 1) + colour_map(ramp)[:700]
    files["cut-rows.icn"] = header(0, 3, 4, 3) + bytes(12 + 12 + 5)
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main(sys.argv[1])

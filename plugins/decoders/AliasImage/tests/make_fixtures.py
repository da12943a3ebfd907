#!/usr/bin/env python3
"""Writes the Alias PIX pictures the decoder's tests read into the folder given, with struct
alone: a 10-byte big-endian header (width, height, x and y offsets, bits per pixel), then per
row runs of (count, blue, green, red) that end with the row."""
import os
import struct
import sys


def header(width, height, bits=24):
    return struct.pack(">5H", width, height, 0, 0, bits)


def run(count, blue, green, red):
    return struct.pack(">4B", count, blue, green, red)


def encode_row(pixels):
    """pixels: (red, green, blue) tuples; equal neighbours become runs of at most 255."""
    out = b""
    i = 0
    while i < len(pixels):
        j = i
        while j < len(pixels) and j - i < 255 and pixels[j] == pixels[i]:
            j += 1
        red, green, blue = pixels[i]
        out += run(j - i, blue, green, red)
        i = j
    return out


def picture(width, height, colour):
    body = b"".join(encode_row([colour(x, y) for x in range(width)]) for y in range(height))
    return header(width, height) + body


def main(folder):
    files = {
        # Long stripes, runs of up to 255 pixels, several runs a row.
        "stripes.pix": picture(300, 9, lambda x, y: ((x // 70) * 60, y * 28, 255 - (x // 100) * 90)),
        # Short runs of every colour.
        "noise.pix": picture(47, 31, lambda x, y: ((x * 37 + y * 11) % 256, (x // 3 * 53) % 256, (y * 97) % 256)),
        # One run of 255 fills a row of 5; the next row starts with the next run.
        "one-run-255.pix": header(5, 2) + run(255, 1, 2, 3) + run(5, 4, 5, 6),
        # A run of count 0 gives no pixel.
        "zero-run.pix": header(3, 1) + run(0, 9, 9, 9) + run(3, 30, 20, 10),
        "width-1.pix": header(1, 3) + run(1, 1, 1, 1) + run(1, 2, 2, 2) + run(1, 3, 3, 3),
        "eight-bits.pix": struct.pack(">5H", 4, 4, 0, 0, 8) + bytes(32),
        "zero-width.pix": header(0, 4) + run(1, 1, 1, 1),
        "zero-height.pix": header(4, 0) + run(4, 1, 1, 1),
        # The data ends inside the second row's run.
        "cut.pix": header(2, 2) + run(2, 1, 2, 3) + run(2, 4, 5, 6)[:2],
        "short-header.pix": header(2, 2)[:9],
    }
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main(sys.argv[1])

#!/usr/bin/env python3
"""Writes reference.txt: expected results of the pixel conversions, the one-pass quantizer, the
zoomed renderers, the filtered resize and the area-averaging scaler on small generated pictures, computed here from the published rules and
independently of the library. Run it again only when a rule changes:

    python3 reference.py > reference.txt

Pictures are lists of rows from the top; a pixel is (blue, green, red). Outputs are written
top row first, left to right. "Row numbers" handed to the quantizers count stored rows, that is
from the bottom."""


def fixture(w, h):
    def v(x, y, c):
        n = ((x + 1) * 7919) ^ ((y + 1) * 104729) ^ ((c + 1) * 1299709)
        return ((n * 2654435761) % (1 << 32)) >> 24
    return [[(v(x, y, 0), v(x, y, 1), v(x, y, 2)) for x in range(w)] for y in range(h)]


def emit(name, w, h, values):
    print(f"case {name} {w} {h}")
    print(" ".join(str(int(v)) for v in values))


def grey8(p):
    b, g, r = p
    return (306 * r + 601 * g + 117 * b) >> 10


def grey16(p):
    b, g, r = p
    return int(min((0.11 * b + 0.59 * g + 0.30 * r) / 255.0 * 65535.0, 65535.0))


BAYER = [[0, 32, 8, 40, 2, 34, 10, 42], [48, 16, 56, 24, 50, 18, 58, 26], [12, 44, 4, 36, 14, 46, 6, 38],
         [60, 28, 52, 20, 62, 30, 54, 22], [3, 35, 11, 43, 1, 33, 9, 41], [51, 19, 59, 27, 49, 17, 57, 25],
         [15, 47, 7, 39, 13, 45, 5, 37], [63, 31, 55, 23, 61, 29, 53, 21]]
RED = [[44, 28, 35, 19, 47, 31, 32, 16], [4, 52, 11, 59, 7, 55, 8, 56], [36, 20, 43, 27, 39, 23, 50, 24],
       [14, 62, 1, 49, 13, 61, 2, 50], [46, 30, 33, 17, 45, 29, 34, 18], [6, 54, 9, 57, 5, 53, 10, 58],
       [38, 22, 41, 26, 37, 21, 42, 26], [12, 60, 3, 51, 15, 63, 0, 48]]
GREEN = [BAYER[r] for r in (5, 6, 7, 0, 1, 2, 3, 4)]
MATRIX = [BAYER, GREEN, RED]


def dither5(v, m):
    level = (v >> 3) + 1 if (v & 7) * 63 > 7 * (m - 1) else v >> 3
    return min(level * 8, 255)


def to555(img):
    h, w = len(img), len(img[0])
    out = []
    for y in range(h):
        row = h - 1 - y  # stored row number
        dr = (row + 1) % 8
        for x in range(w):
            b, g, r = (dither5(img[y][x][c], MATRIX[c][dr][x % 8]) for c in range(3))
            out.append(((r >> 3) << 10) | ((g & 248) << 2) | (b >> 3))
    return out


def levels_for(maximum):
    if maximum == 240:
        return [5, 8, 6]
    i = 1
    while (i + 1) ** 3 <= maximum:
        i += 1
    lv = [i, i, i]
    total = i ** 3
    for c in (1, 2, 0):
        t = total // lv[c] * (lv[c] + 1)
        if t > maximum:
            break
        lv[c] += 1
        total = t
    return lv


class Cube:
    def __init__(self, maximum):
        self.levels = levels_for(maximum)
        self.n = self.levels[0] * self.levels[1] * self.levels[2]
        self.block = []
        self.map = [[0] * 256 for _ in range(3)]
        self.index = []
        blk = self.n
        for c in range(3):
            n = self.levels[c]
            blk //= n
            self.block.append(blk)
            for k in range(self.n):
                j = (k // blk) % n
                self.map[c][k] = (j * 255 + (n - 1) // 2) // (n - 1)
            # level of value v: the last level whose upper input bound it does not pass
            bound = lambda j: ((2 * j + 1) * 255 + n - 1) // (2 * n - 2)
            idx = {}
            for v in range(-255, 511):
                vv = min(max(v, 0), 255)
                j = 0
                while vv > bound(j):
                    j += 1
                idx[v] = j * blk
            self.index.append(idx)

    def plain(self, p):
        return sum(self.index[c][p[c]] for c in range(3))


def trunc_div(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q


def ordered(img, cube):
    h, w = len(img), len(img[0])
    out = []
    for y in range(h):
        row = (h - 1 - y) % 8
        for x in range(w):
            s = 0
            for c in range(3):
                m = MATRIX[c][row][x % 8]
                off = trunc_div(16575 - 510 * m, 130 * (cube.levels[c] - 1))
                s += cube.index[c][img[y][x][c] + off]
            out.append(s)
    return out


def diffused(img, cube):
    """One-pass Floyd-Steinberg: stored rows in order, even rows left to right."""
    h, w = len(img), len(img[0])
    result = {}
    errors = [[0] * (w + 2) for _ in range(3)]
    for row in range(h):
        y = h - 1 - row
        codes = [0] * w
        for c in range(3):
            e = errors[c]
            odd = row & 1
            d = -1 if odd else 1
            cols = range(w - 1, -1, -1) if odd else range(w)
            ei = w + 1 if odd else 0
            cur = below = prev = 0
            for x in cols:
                cur = (cur + e[ei + d] + 8) >> 4
                cur = cur + img[y][x][c]
                cur = min(max(cur, 0), 255)
                code = cube.index[c][cur]
                codes[x] += code
                cur -= cube.map[c][code]
                nxt = cur
                e[ei] = prev + 3 * cur
                prev = below + 5 * cur
                below = nxt
                cur = 7 * cur
                ei += d
            e[ei] = prev
        result[y] = codes
    return [v for y in range(h) for v in result[y]]


def starts(n, N, k):
    return (k * N) // n  # floor division


def cubic_axis(samples, n, N):
    """samples[k + 1] for k = -1 .. n + 1; returns N values."""
    out = [0] * N
    L = lambda k: starts(n, N, k + 1) - starts(n, N, k)
    for k in range(n):
        s0, s1, s2, s3 = samples[k], samples[k + 1], samples[k + 2], samples[k + 3]
        l0, l1, l2 = L(k - 1), L(k), L(k + 1)
        d01 = trunc_div((s1 - s0) << 20, l0)
        d12 = trunc_div((s2 - s1) << 20, l1)
        d23 = trunc_div((s3 - s2) << 20, l2)
        d012 = trunc_div(d12 - d01, l0 + l1)
        d123 = trunc_div(d23 - d12, l1 + l2)
        d0123 = trunc_div(d123 - d012, l0 + l1 + l2)
        for t in range(l0, l0 + l1):
            v = ((s0 << 20) + t * (d01 + (t - l0) * (d012 + (t - l0 - l1) * d0123))) >> 20
            out[starts(n, N, k) + t - l0] = min(max(v, 0), 255)
    return out


def stored(img):
    return img[::-1]  # stored rows, bottom first


def cubic(img, W, H):
    mem = stored(img)
    h, w = len(mem), len(mem[0])
    clamp = lambda v, hi: min(max(v, 0), hi)
    rows = []
    for k in range(-1, h + 2):
        src = mem[clamp(k, h - 1)]
        rows.append([cubic_axis([src[clamp(j, w - 1)][c] for j in range(-1, w + 2)], w, W) for c in range(3)])
    out = [[None] * W for _ in range(H)]
    for c in range(3):
        for m in range(W):
            col = cubic_axis([rows[k][c][m] for k in range(h + 3)], h, H)
            for r in range(H):
                if out[r][m] is None:
                    out[r][m] = [0, 0, 0]
                out[r][m][c] = col[r]
    return flat(out[::-1])


def linear_axis(samples, n, N):
    """samples[k] for k = 0 .. n (the last clamped)."""
    z = N // n
    rec = {z: ((1 << 31) // z) >> 8 if z else 1, z + 1: ((1 << 31) // (z + 1)) >> 8}
    out = [0] * N
    for k in range(n):
        a, b = samples[k], samples[k + 1]
        length = starts(n, N, k + 1) - starts(n, N, k)
        for t in range(length):
            out[starts(n, N, k) + t] = ((a << 23) + t * (b - a) * rec[length]) >> 23
    return out


def linear(img, W, H):
    mem = stored(img)
    h, w = len(mem), len(mem[0])
    rows = []
    for k in range(h + 1):
        src = mem[min(k, h - 1)]
        rows.append([linear_axis([src[min(j, w - 1)][c] for j in range(w + 1)], w, W) for c in range(3)])
    out = [[[0, 0, 0] for _ in range(W)] for _ in range(H)]
    for c in range(3):
        for m in range(W):
            col = linear_axis([rows[k][c][m] for k in range(h + 1)], h, H)
            for r in range(H):
                out[r][m][c] = col[r]
    return flat(out[::-1])


def replicate(img, W, H):
    mem = stored(img)
    h, w = len(mem), len(mem[0])
    out = [[mem[((r + 1) * h - 1) // H][((m + 1) * w - 1) // W] for m in range(W)] for r in range(H)]
    return flat(out[::-1])


def averaged(img, W, H):
    mem = stored(img)
    h, w = len(mem), len(mem[0])
    out = []
    for r in range(H):
        y0 = starts(H, h, r)
        b = starts(H, h, r + 1) - y0
        row = []
        for m in range(W):
            x0 = starts(W, w, m)
            a = starts(W, w, m + 1) - x0
            o = min(a, b)
            size = 8 if o >= 8 else 4 if o >= 4 else 2 if o > 1 else 1
            shift = {8: 6, 4: 4, 2: 2, 1: 0}[size]
            row.append([sum(mem[y0 + j][x0 + i][c] for j in range(size) for i in range(size)) >> shift
                        for c in range(3)])
        out.append(row)
    return flat(out[::-1])


def flat(rows):
    return [v for row in rows for p in row for v in p]


# ---- Filtered resize: one destination column at a time, as the rules describe it ----------

import math


def box(x):
    return 1.0 if -0.5 < x <= 0.5 else 0.0


def triangle(x):
    a = abs(x)
    return 1.0 - a if a < 1.0 else 0.0


def bicubic(x):
    a = abs(x)
    return 2.0 * a * a * a - 3.0 * x * x + 1.0 if a < 1.0 else 0.0


def bell(x):
    a = abs(x)
    if a < 0.5:
        return 0.75 - x * x
    if a < 1.5:
        return 0.5 * ((a - 1.5) * (a - 1.5))
    return 0.0


def bspline(x):
    a = abs(x)
    if a < 1.0:
        return 0.5 * a * a * a - x * x + 2.0 / 3.0
    if a < 2.0:
        t = 2.0 - a
        return t * t * t / 6.0
    return 0.0


def sinc(t):
    if t == 0.0:
        return 1.0
    p = math.pi * t
    return math.sin(p) / p


def lanczos3(x):
    return sinc(x) * sinc(x / 3.0) if abs(x) < 3.0 else 0.0


def mitchell(x):
    a = abs(x)
    if a < 1.0:
        return (7.0 * a * a * a - 12.0 * x * x + 16.0 / 3.0) / 6.0
    if a < 2.0:
        return (-7.0 / 3.0 * a * a * a + 12.0 * x * x - 20.0 * a + 32.0 / 3.0) / 6.0
    return 0.0


FILTERS = [(box, 0.5), (triangle, 1.0), (bicubic, 1.0), (bell, 1.5), (bspline, 2.0), (lanczos3, 3.0), (mitchell, 2.0)]


def contributions(i, scale, support, n, f):
    if scale < 1.0:
        width, factor = support / scale, scale
    else:
        width, factor = support, 1.0
    centre = i / scale
    out, total = [], 0.0
    for j in range(math.ceil(centre - width), math.floor(centre + width) + 1):
        w = f((centre - j) * factor) * factor
        k = -j if j < 0 else (2 * n - j - 1 if j >= n else j)
        out.append([min(max(k, 0), n - 1), int(w * 65536.0 + 0.5)])  # mirrored once, then clamped
        total += w
    if total != 0:
        normal = 1.0 / total
        for c in out:
            c[1] = int(c[1] * normal)
    return out


def combine(samples, contribs):
    first = samples[contribs[0][0]]
    if all(samples[k] == first for k, _ in contribs):
        return first
    return tuple(min(max(sum(samples[k][c] * w for k, w in contribs) >> 16, 0), 255) for c in range(3))


def resample(img, W, H, filter_type):
    f, support = FILTERS[filter_type]
    if W < support or H < support:
        f, support = box, 0.5
    mem = stored(img)
    h, w = len(mem), len(mem[0])
    cols = [contributions(x, W / w, support, w, f) for x in range(W)]
    rows = [contributions(y, H / h, support, h, f) for y in range(H)]
    out = [[None] * W for _ in range(H)]
    for x in range(W):
        column = [combine(mem[r], cols[x]) for r in range(h)]
        for y in range(H):
            out[y][x] = combine(column, rows[y])
    return flat(out[::-1])


# ---- Area-averaging scaler in 12-bit fixed point --------------------------------------------

def muldiv(a, b, c):
    return (a * b + c // 2) // c


def reduce_row(pixels, W, step):
    if W == len(pixels):
        return [list(p) for p in pixels]
    remaining, weight, shift, sums, out, i = 2048, step, 11, [0, 0, 0], [], 0
    while len(out) < W:
        p = pixels[min(i, len(pixels) - 1)]
        i += 1
        if weight >= remaining:
            out.append([(sums[c] + remaining * p[c]) >> shift for c in range(3)])
            sums, shift = [2048] * 3, 12
            weight -= remaining
            remaining += 4096
        remaining -= step
        sums = [sums[c] + weight * p[c] for c in range(3)]
        weight = step
    return out


def sharpen(rows, W, H):
    if W <= 2 or H <= 2:
        return rows
    out = [rows[0]]
    for k in range(1, H - 1):
        a, m, b = rows[k - 1], rows[k], rows[k + 1]
        row = [m[0]]
        for x in range(1, W - 1):
            px = []
            for c in range(3):
                s = 28 * m[x][c] - 2 * (m[x - 1][c] + m[x + 1][c] + a[x][c] + b[x][c]) - (
                    a[x - 1][c] + a[x + 1][c] + b[x - 1][c] + b[x + 1][c])
                px.append(0 if s < 0 else (s + 7) >> 4 if s <= 4080 else 255)
            row.append(px)
        row.append(m[W - 1])
        out.append(row)
    out.append(rows[H - 1])
    return out


def scale_average(img, W, H, sharpened):
    mem = stored(img)
    h, w = len(mem), len(mem[0])
    hstep, vstep = max(1, muldiv(W, 4096, w)), max(1, muldiv(H, 4096, h))
    still, available, emitted, r = 2048, vstep, 0, 0
    acc = [[0, 0, 0] for _ in range(w)]
    rows = []
    while emitted < H:
        p = mem[min(r, h - 1)]
        r += 1
        if available >= still:
            shift = 11 if emitted == 0 else 12
            finished = [[(p[x][c] * still + acc[x][c]) >> shift for c in range(3)] for x in range(w)]
            acc = [[2048, 2048, 2048] for _ in range(w)]
            emitted += 1
            rows.append(reduce_row(finished, W, hstep))
            available -= still
            still += 4096
        acc = [[acc[x][c] + p[x][c] * available for c in range(3)] for x in range(w)]
        still -= vstep
        available = vstep
    if sharpened:
        rows = sharpen(rows, W, H)
    return flat(rows[::-1])


RESIZES = [((7, 5), (3, 2)), ((7, 5), (11, 9)), ((9, 9), (4, 4)), ((2, 2), (9, 7)), ((31, 31), (3, 3))]
SCALES = [((33, 7), (7, 3)), ((9, 9), (4, 3)), ((20, 13), (20, 5)), ((33, 17), (9, 6)), ((9, 9), (3, 3))]


def main():
    for w, h in ((1, 1), (3, 3), (7, 3), (33, 7)):
        img = fixture(w, h)
        pixels = [p for row in img for p in row]
        emit("grey8", w, h, [grey8(p) for p in pixels])
        emit("grey16", w, h, [grey16(p) for p in pixels])
        emit("rgb555", w, h, to555(img))
        emit("plain256", w, h, [Cube(256).plain(p) for p in pixels])
        emit("ordered240", w, h, ordered(img, Cube(240)))
        emit("diffused8", w, h, diffused(img, Cube(8)))
        emit("diffused27", w, h, diffused(img, Cube(27)))
    emit("cubic", 7, 7, cubic(fixture(3, 3), 7, 7))
    emit("cubic", 20, 11, cubic(fixture(7, 3), 20, 11))
    emit("linear", 8, 7, linear(fixture(3, 3), 8, 7))
    emit("linear", 33, 9, linear(fixture(7, 3), 33, 9))
    emit("replicated", 20, 15, replicate(fixture(9, 7), 20, 15))
    emit("averaged", 10, 10, averaged(fixture(33, 33), 10, 10))
    emit("averaged", 20, 20, averaged(fixture(64, 64), 20, 20))
    emit("averaged", 7, 3, averaged(fixture(33, 7), 7, 3))
    for (w, h), (W, H) in RESIZES:
        for t in range(7):
            emit(f"resample{t}-{w}x{h}", W, H, resample(fixture(w, h), W, H, t))
    for (w, h), (W, H) in SCALES:
        emit(f"scaled-{w}x{h}", W, H, scale_average(fixture(w, h), W, H, False))
        emit(f"sharpened-{w}x{h}", W, H, scale_average(fixture(w, h), W, H, True))


if __name__ == "__main__":
    main()

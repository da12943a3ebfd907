#!/usr/bin/env python3
"""Writes effects_reference.txt: expected results of the convolution, Gaussian blur, noise,
median, despeckle, oil paint, line tracer, directional blur and distortion engines on the small
generated pictures of reference.py, computed here with numpy from the published rules and
independently of the library; and, for the Gaussian blur, what scipy.ndimage.gaussian_filter
gives for the same sigma, edge replication and support (the tests allow 2 levels from it). Needs
python3-numpy and python3-scipy. Run it again only when a rule changes:

    python3 effects_reference.py > effects_reference.txt

Pictures are arrays indexed [stored row][column][channel] (stored row 0 is the bottom row,
channels blue, green, red). Outputs are written top row first, left to right, blue, green, red,
as the tests read pictures."""

import math

import numpy as np
from scipy import ndimage

from reference import emit, fixture


def stored(w, h):
    return np.array(fixture(w, h), dtype=np.int64)[::-1].copy()


def emit_picture(name, a):
    h, w = a.shape[0], a.shape[1]
    emit(name, w, h, a[::-1].reshape(-1))


def trunc_div(a, d):
    """Integer division that truncates toward zero, as the engines' C arithmetic does."""
    a = np.asarray(a, dtype=np.int64)
    q = np.abs(a) // abs(d)
    return np.where((a < 0) != (d < 0), -q, q)


# ---- Convolution ----------------------------------------------------------------------------

# The 33 presets: size, scale, offset, kernel rows (None: every entry 1).
PRESETS = [
    (3, 1, 0, None), (5, 1, 0, None), (7, 1, 0, None),
    (3, 1, 0, [-1, -1, -1, -1, 8, -1, -1, -1, -1]),
    (3, 1, 0, [-1, -1, -1, 2, 2, 2, -1, -1, -1]),
    (3, 1, 0, [-1, 2, -1, -1, 2, -1, -1, 2, -1]),
    (3, 1, 0, [2, -1, -1, -1, 2, -1, -1, -1, 2]),
    (3, 1, 0, [-1, -1, 2, -1, 2, -1, 2, -1, -1]),
    (3, 1, 0, [-1, -2, -1, 0, 0, 0, 1, 2, 1]),
    (3, 1, 0, [-1, 0, 1, -2, 0, 2, -1, 0, 1]),
    (3, 1, 0, [1, 0, -1, 2, 0, -2, 1, 0, -1]),
    (3, 1, 0, [1, 2, 1, 0, 0, 0, -1, -2, -1]),
    (3, 1, 0, [-1, -2, 1, 0, -1, 2, 1, 0, 0]),
    (3, 1, 0, [0, 1, 2, -1, 0, 1, -2, -1, 0]),
    (3, 1, 0, [-2, -1, 0, -1, 0, 1, 0, 1, 2]),
    (3, 1, 0, [2, 1, 0, 1, 0, -1, 0, -1, -2]),
    (3, 1, 0, [0, -1, 0, -1, 4, -1, 0, -1, 0]),
    (5, 1, 0, [-1] * 12 + [24] + [-1] * 12),
    (3, 1, 0, [1, 2, 1, 2, 4, 2, 1, 2, 1]),
    (5, 1, 0, [1, 1, 1, 1, 1, 1, 4, 4, 4, 1, 1, 4, 12, 4, 1, 1, 4, 4, 4, 1, 1, 1, 1, 1, 1]),
    (3, 1, 0, [-1, -1, -1, -1, 9, -1, -1, -1, -1]),
    (5, 1, 0, [0, -1, -1, -1, 0, -1, 2, -4, 2, -1, -1, -4, 13, -4, -1, -1, 2, -4, 2, -1, 0, -1, -1, -1, 0]),
    (3, 1, 0, [1, 2, 1, 2, 4, 2, 1, 2, 1]),
    (5, 1, 0, [2, 7, 12, 7, 2, 7, 31, 52, 31, 7, 15, 52, 127, 52, 15, 7, 31, 52, 31, 7, 2, 7, 12, 7, 2]),
    (7, 1, 0, [1, 1, 2, 2, 2, 1, 1,
               1, 2, 2, 4, 2, 2, 1,
               2, 2, 4, 8, 4, 2, 2,
               2, 4, 8, 16, 8, 4, 2,
               2, 2, 4, 8, 4, 2, 2,
               1, 2, 2, 4, 2, 2, 1,
               1, 1, 2, 2, 2, 1, 1]),
    (3, 1, 0, [1, 1, 1, 1, -7, 1, 1, 1, 1]),
    (7, 1, 0, [1, 0, 1, 0, 1, 0, 1,
               0, 1, 0, 1, 0, 1, 0,
               1, 0, 1, 0, 1, 0, 1,
               0, 0, 0, -13, 0, 0, 0,
               1, 0, 0, 0, 0, 0, 1,
               0, 1, 0, 1, 0, 1, 0,
               1, 0, 1, 0, 1, 0, 1]),
    (7, 1, 0, [1] * 7 + [1, 0, 0, 0, 0, 0, 1] * 2 + [1, 0, 0, -23, 0, 0, 1] + [1, 0, 0, 0, 0, 0, 1] * 2 + [1] * 7),
    (5, 1, 0, [1, 1, 1, 1, 1, 1, -3, -3, -3, 1, 1, -3, 10, 1, -3, 1, -3, -3, -3, 1, 1, 1, 1, 1, 1]),
    (5, 1, 0, [1, 0, -1, 0, 1, 0, 0, 1, 0, 0, -1, 1, 1, 1, -1, 0, 0, 1, 0, 0, 1, 0, -1, 0, 1]),
    (3, 1, 128, [-1, 0, 1, -1, 0, 1, -1, 0, 1]),
    (3, 30, 0, None),
    (3, 1, 0, [-1, 0, 0, 0, 0, 0, 0, 0, -1]),
]


def kernel_of(preset):
    size, _, _, k = preset
    return np.ones((size, size), dtype=np.int64) if k is None else np.array(k, dtype=np.int64).reshape(size, size)


def convolve(src, K, divisor, offset):
    h, w, _ = src.shape
    size = K.shape[0]
    m = size // 2
    S = int(K.sum())
    out = np.empty_like(src)
    for y in range(h):
        for x in range(w):
            if m <= x < w - m and m <= y < h - m:
                # kernel row r weighs stored row y - m + r, column c the column x - m + c
                s = np.einsum('rc,rcz->z', K, src[y - m:y + m + 1, x - m:x + m + 1])
            else:
                s = S * src[y, x]
            if divisor not in (0, 1):
                s = trunc_div(s, divisor)
            elif S not in (0, 1):
                s = trunc_div(s, S)
            out[y, x] = np.clip(s + offset, 0, 255)
    return out


def convolutions():
    src = stored(11, 9)
    for index, preset in enumerate(PRESETS):
        K = kernel_of(preset)
        if int(K.sum()) in (0, 1) and preset[1] in (0, 1):
            continue  # these are compared with ImageMagick
        emit_picture(f"preset{index}", convolve(src, K, preset[1], preset[2]))
    # Negative sums truncate toward zero before the offset: divisor 2, offset 10.
    emit_picture("negative", convolve(stored(5, 4), np.array([[0, -1, 0], [-3, -2, 1], [0, 0, -1]]), 2, 10))
    # A 3 x 3 kernel on a 3 x 3 picture, offset 0 and divisor 0 (the kernel's sum, 9).
    emit_picture("tiny", convolve(stored(3, 3), np.array([[1, 2, 0], [1, 1, 1], [0, 2, 1]]), 0, 0))
    # Divisor 1 with a kernel sum of 9 divides by 9.
    emit_picture("sumnine", convolve(stored(4, 4), np.ones((3, 3), dtype=np.int64), 1, 0))


# ---- Gaussian blur --------------------------------------------------------------------------

def gaussian_taps(radius):
    sigma = math.sqrt(radius * radius / (2 * math.log(255.0)))
    two = 2 * sigma * sigma
    r = math.ceil(math.sqrt(two * math.log(255.0)))
    taps = np.array([int(255 * math.exp(-(i * i) / two)) for i in range(-r, r + 1)], dtype=np.int64)
    return sigma, r, taps


def blur_axis(a, taps, r, axis):
    n = a.shape[axis]
    index = np.clip(np.arange(n)[:, None] + np.arange(-r, r + 1)[None, :], 0, n - 1)
    moved = np.moveaxis(a, axis, 0)
    sums = np.einsum('kt...,t->k...', moved[index], taps)
    return np.moveaxis(sums // taps.sum(), 0, axis)


def gaussian():
    for (w, h), radius in (((24, 17), 1), ((24, 17), 2), ((24, 17), 5), ((24, 17), 12), ((16, 12), 30),
                           ((1, 1), 3), ((40, 3), 7)):
        src = stored(w, h)
        sigma, r, taps = gaussian_taps(radius)
        ours = blur_axis(blur_axis(src, taps, r, 0), taps, r, 1)
        emit_picture(f"gauss{radius}", ours)
        scipy = ndimage.gaussian_filter(src.astype(np.float64), sigma=(sigma, sigma, 0), mode='nearest',
                                        truncate=r / sigma)
        emit_picture(f"scipy{radius}", np.rint(scipy).astype(np.int64))


# ---- Noise ------------------------------------------------------------------------------------

class Crt:
    def __init__(self, seed):
        self.state = seed

    def rand(self):
        self.state = (self.state * 214013 + 2531011) & 0xFFFFFFFF
        return (self.state >> 16) & 0x7FFF


def cdiv(a, b):
    """C's integer division of ints (toward zero)."""
    q = abs(a) // abs(b)
    return -q if (a < 0) != (b < 0) else q


def add_noise(src, intensity, proximity, adjust_color, adjust_area, mono, noise, area, seed):
    intensity = min(max(intensity, 1), 1000)
    proximity = min(max(proximity, 1), 255)
    rng = Crt(min(max(seed, 1), 999))
    nr, ng, nb = noise & 255, (noise >> 8) & 255, (noise >> 16) & 255
    ar, ag, ab = area & 255, (area >> 8) & 255, (area >> 16) & 255
    gR, gG, gB = 32767 // max(1, nr), 32767 // max(1, ng), 32767 // max(1, nb)
    q = 32767 // (2 * proximity)
    out = src.copy()
    h, w, _ = src.shape
    for y in range(h):
        for x in range(w):
            B, G, R = (int(v) for v in src[y, x])
            u = 3 * (abs(ab - B) + abs(ar - R) + abs(ag - G)) if adjust_area else 0
            if rng.rand() // 32 + u > intensity:
                continue
            if mono:
                v = min(max(R + rng.rand() // q - proximity, 0), 255)
                out[y, x] = (v, v, v)
                continue
            dR = rng.rand() // q - proximity
            dG = rng.rand() // q - proximity
            dB = rng.rand() // q - proximity
            eR = eG = eB = 0
            if adjust_color:
                eR, eG, eB = rng.rand() // gR, rng.rand() // gG, rng.rand() // gB
            out[y, x] = (min(max(B + dB + eB, 0), 255), min(max(G + dG + eG, 0), 255), min(max(R + dR + eR, 0), 255))
    return out


SHAPES = {
    0: [(0, 0), (-1, -1), (0, -1), (1, -1), (-1, 0), (1, 0), (-1, 1), (0, 1), (1, 1)],
    1: [(0, 0), (0, -1), (-1, 0), (1, 0), (0, 1)],
    2: [(0, 0), (-1, -1), (1, -1), (-1, 1), (1, 1)],
}


def median(src, shape):
    h, w, _ = src.shape
    out = np.empty_like(src)
    for y in range(h):
        for x in range(w):
            samples = [src[y + dy, x + dx] for dx, dy in SHAPES[shape] if 0 <= x + dx < w and 0 <= y + dy < h]
            ordered = np.sort(np.array(samples), axis=0)
            out[y, x] = ordered[(len(samples) - 1) // 2]
    return out


def despeckle(src):
    h, w, _ = src.shape
    out = np.empty_like(src)
    for c in range(3):
        A = np.zeros((h + 2, w + 2), dtype=np.int64)
        A[1:h + 1, 1:w + 1] = src[:, :, c]
        W = np.zeros_like(A)
        for dx, dy in ((0, 1), (1, 0), (1, 1), (-1, 1)):
            for ox, oy, sign in ((dx, dy, 1), (-dx, -dy, 1), (-dx, -dy, -1), (dx, dy, -1)):
                for y in range(1, h + 1):
                    for x in range(1, w + 1):
                        a, nxt = A[y, x], A[y + oy, x + ox]
                        if sign > 0:
                            W[y, x] = a + 1 if a < nxt else a
                        else:
                            W[y, x] = a - 1 if a > nxt + 1 else a
                for y in range(1, h + 1):
                    for x in range(1, w + 1):
                        v, before, nxt = W[y, x], W[y - oy, x - ox], W[y + oy, x + ox]
                        if sign > 0:
                            A[y, x] = v + 1 if v <= before and v < nxt else v
                        else:
                            A[y, x] = v - 1 if v > before + 1 and v > nxt else v
        out[:, :, c] = A[1:h + 1, 1:w + 1]
    return out


def noise():
    src = stored(9, 7)
    emit_picture("noise-plain", add_noise(src, 600, 40, False, False, False, 0, 0, 7))
    emit_picture("noise-mono", add_noise(src, 1000, 90, False, False, True, 0, 0, 1))
    emit_picture("noise-colour", add_noise(src, 900, 20, True, True, False, 0x204080, 0x808080, 999))
    for shape in (0, 1, 2):
        emit_picture(f"median{shape}", median(src, shape))
    emit_picture("despeckle", despeckle(src))


# ---- Oil paint --------------------------------------------------------------------------------

def oil_paint(src, r, q, k):
    steps = [(2, 2, 7), (4, 4, 6), (8, 8, 5), (16, 16, 4), (32, 32, 3), (64, 64, 2), (128, 128, 1), (255, 255, 0)]
    levels, shift = 8, 5
    for limit, n, s in steps:
        if q <= limit:
            levels, shift = n, s
            break
    h, w, _ = src.shape
    band = ((5 * src[:, :, 1] + 2 * src[:, :, 2] + src[:, :, 0]) >> 3) >> shift
    out = np.empty_like(src)
    for y in range(h):
        for x in range(w):
            y0, y1, x0, x1 = max(0, y - r), min(h - 1, y + r), max(0, x - r), min(w - 1, x + r)
            bands = band[y0:y1 + 1, x0:x1 + 1]
            counts = np.bincount(bands.reshape(-1), minlength=levels + 1)
            mode = int(np.argmax(counts))  # the lowest band wins ties
            chosen = src[y0:y1 + 1, x0:x1 + 1][bands == mode]
            b, g, red = (int(v) for v in chosen.sum(axis=0) // len(chosen))
            if k != 0:
                def push(v, strong, weak):
                    if (v < 140 and k > 0) or (v > 100 and k < 0):
                        return v + strong * k
                    if (v < 180 and k > 0) or (v > 60 and k < 0):
                        return v + weak * k
                    return v
                if b > red and b > g:
                    b = push(b, 10, 5)
                elif red > g:
                    red = push(red, 6, 3)
                else:
                    g = push(g, 3, 1)
            out[y, x] = (min(max(b, 0), 255), min(max(g, 0), 255), min(max(red, 0), 255))
    return out


def oil():
    src = stored(13, 11)
    emit_picture("oil-2-20-2", oil_paint(src, 2, 20, 2))
    emit_picture("oil-6-100-0", oil_paint(src, 6, 100, 0))
    emit_picture("oil-1-300--4", oil_paint(src, 1, 300, -4))


# ---- Line tracer and directional blurs ----------------------------------------------------------

def trace(w, h, c):
    s = math.sin(0.78525)
    dw, dh = int(w / s), int(h / s)
    table = [
        (45, True, -dw, h, c, -1), (90, False, -dh, w, 90 - c, -1), (135, False, 0, int(w + h / s), 90 - c, -1),
        (180, True, 0, int(w / s + h), c, 1), (225, True, -dw, h, c, 1), (270, False, -dh, w, 90 - c, 1),
        (315, False, 0, int(w + h / s), 90 - c, 1), (359, True, 0, int(w / s + h), c, -1),
    ]
    for top, horizontal, lo, hi, a, direction in table:
        if c <= top:
            break
    t = math.tan(a * 0.01745)
    n, minor = (w, h) if horizontal else (h, w)
    lines = []
    for o in range(lo, hi):
        line = []
        for j in range(n):
            p = math.floor(o + t * j + 0.5)
            if 0 <= p < minor:
                line.append((j, p) if horizontal else (p, j))
        lines.append(line)
    return lines, direction


def linear_blur(src, angle, n):
    h, w, _ = src.shape
    lines, d = trace(w, h, angle)
    out = np.zeros_like(src)
    for line in lines:
        for k, (x, y) in enumerate(line):
            window = [line[i] for i in range(k, k + d * n, d) if 0 <= i < len(line)]
            out[y, x] = sum(src[yy, xx] for xx, yy in window) // len(window)
    return out


def spin_blur(src, hpos, vpos, strength, clockwise):
    h, w, _ = src.shape
    cx, cy = int(hpos * 0.001 * w), int(vpos * 0.001 * h)
    R = max(int(math.sqrt((x - cx) ** 2 + (y - cy) ** 2)) for x in (0, w - 1) for y in (0, h - 1)) + 2
    out = src.copy()
    for r in range(R):
        step = math.atan2(0.4, r)
        points, gap, angle = [], False, 0.0
        while angle < 6.283184:
            x, y = cx + int(r * math.cos(angle)), cy + int(r * math.sin(angle))
            if 0 <= x < w and 0 <= y < h:
                points.append((x, y, gap))
                gap = False
            else:
                gap = True
            angle += step
        n = len(points)
        m = int(r * strength * 0.01745) + 1
        for i in range(n):
            total, count = np.zeros(3, dtype=np.int64), 0
            for k in range(min(m, n)):
                x, y, after_gap = points[(i + k) % n] if clockwise else points[(i - k) % n]
                total += src[y, x]
                count += 1
                if after_gap:
                    break
            out[points[i][1], points[i][0]] = total // count
    return out


def zoom_blur(src, hpos, vpos, strength, zoom_in):
    h, w, _ = src.shape
    cx, cy = int(hpos * 0.001 * w), int(vpos * 0.001 * h)
    D = math.sqrt(w * w + h * h)
    m = max(1, int(strength * 0.001 * D * 0.2))
    ends = [(-cx, dy) for dy in range(-cy, h - cy + 1)] + [(dx, h - cy) for dx in range(-cx, w - cx + 1)] + \
           [(w - cx, dy) for dy in range(-cy, h - cy + 1)] + [(dx, -cy) for dx in range(-cx, w - cx + 1)]
    out = src.copy()
    for dx, dy in ends:
        L, angle = math.sqrt(dx * dx + dy * dy), math.atan2(dy, dx)
        samples, g = [], L
        while g > 0:
            x, y = cx + int(g * math.cos(angle)), cy + int(g * math.sin(angle))
            if 0 <= x < w and 0 <= y < h:
                samples.append((x, y))
            g -= 1
        for i, (x, y) in enumerate(samples):
            window = samples[max(0, i - m + 1):i + 1] if zoom_in else samples[i:i + m]
            out[y, x] = sum(src[yy, xx] for xx, yy in window) // len(window)
    return out


def directional():
    src = stored(13, 9)
    for angle in (0, 30, 45, 90, 135, 200, 300, 359):
        emit_picture(f"linear{angle}", linear_blur(src, angle, 4))
    emit_picture("spin-cw", spin_blur(src, 300, 600, 40, True))
    emit_picture("spin-ccw", spin_blur(src, 300, 600, 360, False))
    emit_picture("spin-corner", spin_blur(src, 1000, 0, 90, True))
    emit_picture("zoom-in", zoom_blur(src, 400, 700, 300, True))
    emit_picture("zoom-out", zoom_blur(src, 400, 700, 300, False))


# ---- Distortions --------------------------------------------------------------------------------

def bilinear(src, X, Y):
    h, w, _ = src.shape
    x0, y0 = int(X), int(Y)
    fx, fy = X - x0, Y - y0
    x1 = x0 + 1 if x0 + 1 < w else x0
    y1 = y0 + 1 if y0 + 1 < h else y0
    p00, p10, p01, p11 = src[y0, x0], src[y0, x1], src[y1, x0], src[y1, x1]
    v = fy * ((1 - fx) * p01 + fx * p11) + (1 - fy) * ((1 - fx) * p00 + fx * p10)
    return v.astype(np.int64)


def displaced(w, h, column, row, image_option, X, Y):
    x_in, y_in = 0 <= X < w, 0 <= Y < h
    if (not x_in or not y_in) and not image_option:
        return None
    return (X if x_in else column, Y if y_in else row)


def colour_of(c):
    return np.array([(c >> 16) & 255, (c >> 8) & 255, c & 255], dtype=np.int64)


def bulge(src, x, y, radius, strength, hor, ver, image_option, colour):
    h, w, _ = src.shape
    D = math.sqrt(w * w + h * h)
    cx, cy = x / 1000 * w, y / 1000 * h
    R = D * radius / 1000
    k = abs(strength * 0.0003)
    F = R / math.log(k * R + 1)
    out = src.copy()
    for row in range(h):
        for column in range(w):
            dx, dy = column - cx, row - cy
            r = math.sqrt(dx * dx + dy * dy)
            if strength == 0 or (abs(column - int(cx)) >= int(R) and abs(row - int(cy)) >= int(R)) or r >= R:
                continue
            a = math.atan2(dy, dx)
            moved = F * math.log(k * r + 1) if strength < 0 else (math.pow(2.7182818, r / F) - 1) / k
            X = cx + math.cos(a) * moved if hor else column
            Y = cy + math.sin(a) * moved if ver else row
            at = displaced(w, h, column, row, image_option, X, Y)
            out[row, column] = colour_of(colour) if at is None else bilinear(src, *at)
    return out


def swirl(src, x, y, radius, strength, focus, hor, ver, image_option, colour):
    h, w, _ = src.shape
    D = math.sqrt(w * w + h * h)
    cx, cy = int(x / 1000 * w), int(y / 1000 * h)
    R = D * radius / 1000
    A = abs(strength) * 0.005 * 3.141592
    out = src.copy()
    for row in range(h):
        for column in range(w):
            dx, dy = column - cx, row - cy
            r = math.sqrt(dx * dx + dy * dy)
            if strength == 0 or (abs(dx) >= int(R) and abs(dy) >= int(R)) or r >= R:
                continue
            e = math.pow(math.cos(r / R * 1.5705), focus)
            angle = math.atan2(dy, dx) + (A * e if strength > 0 else -A * e)
            X = r * math.cos(angle) + cx + 0.5 if hor else column
            Y = r * math.sin(angle) + cy + 0.5 if ver else row
            at = displaced(w, h, column, row, image_option, X, Y)
            out[row, column] = colour_of(colour) if at is None else src[int(at[1]), int(at[0])]
    return out


def ripple(src, x, y, amplitude, wavelength, light, hor, ver, image_option, colour):
    h, w, _ = src.shape
    D = math.sqrt(w * w + h * h)
    cx, cy = x / 1000 * w, y / 1000 * h
    L, M = D * wavelength * 0.0004, D * amplitude * 0.002
    out = src.copy()
    for row in range(h):
        for column in range(w):
            dx, dy = column - cx, row - cy
            r = math.sqrt(dx * dx + dy * dy)
            s = math.sin(r / L)
            a = math.atan2(dy, dx)
            n = r + M * s
            X = cx + math.cos(a) * n + 0.5 if hor else column
            Y = cy + math.sin(a) * n + 0.5 if ver else row
            at = displaced(w, h, column, row, image_option, X, Y)
            if at is None:
                out[row, column] = colour_of(colour)
            else:
                out[row, column] = np.clip(src[int(at[1]), int(at[0])] + int(-light * s), 0, 255)
    return out


def distortions():
    src = stored(17, 13)
    emit_picture("bulge-out", bulge(src, 500, 400, 300, 600, True, True, False, 0x3060C0))
    emit_picture("bulge-in", bulge(src, 300, 500, 400, -800, True, False, True, 0))
    emit_picture("swirl", swirl(src, 500, 500, 600, 100, 6, True, True, False, 0x102030))
    emit_picture("swirl-back", swirl(src, 700, 300, 900, -150, 2, True, True, True, 0))
    emit_picture("ripple", ripple(src, 500, 500, 20, 10, 30, True, True, False, 0x0000FF))
    emit_picture("ripple-image", ripple(src, 200, 900, 60, 5, 80, True, True, True, 0))


def main():
    convolutions()
    gaussian()
    noise()
    oil()
    directional()
    distortions()


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Rebuilds the shipped icon theme (theme/) from icons.list.

Each listed icon is taken from the Breeze theme as Debian installs it (package
breeze-icon-theme, /usr/share/icons/breeze), or from own/ for our drawings, and written as
three designs: 16 px, 24 px (the 22 px design centred on a 24 px canvas, as tool bars show it,
so that its strokes stay on whole pixels) and 32 px. A size the source lacks is drawn from the
design nearest to it, preferring one of half the size (twice a 16 px design stays on whole
pixels), scaled by the renderer. Also writes theme/index.theme and icons.qrc, whose
@2x folders give high-density screens the same drawings at twice the size.

Run it after changing icons.list or own/, and commit what it writes. BREEZE_DIR may name the
theme's folder where the package is unpacked (dpkg -x) rather than installed.
"""

import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
# BREEZE_DIR names the theme where the package is unpacked rather than installed.
BREEZE = os.environ.get("BREEZE_DIR", "/usr/share/icons/breeze")
SIZES = (16, 24, 32)


def breeze_file(name, size):
    for context in sorted(os.listdir(BREEZE)):
        path = os.path.join(BREEZE, context, str(size), name + ".svg")
        if os.path.exists(path):
            return os.path.realpath(path)
    return None


def own_file(name, size):
    path = os.path.join(HERE, "own", str(size), name + ".svg")
    return path if os.path.exists(path) else None


def designs(name, source):
    find = (lambda size: own_file(name, size)) if source == "own" else (lambda size: breeze_file(source, size))
    found = {size: find(size) for size in (16, 22, 32)}
    if not any(found.values()):
        sys.exit(f"{name}: no design of {source}")
    return found


def pick(found, order):
    for size in order:
        if found[size]:
            return size, found[size]
    return None, None


def padded(svg, design, canvas):
    """The drawing of a design-sized view box centred on a canvas-sized one."""
    margin = (canvas - design) / 2
    root = re.search(r"<svg\b[^>]*>", svg).group(0)
    box = f'viewBox="{-margin:g} {-margin:g} {canvas} {canvas}"'
    new = re.sub(r'\s(width|height)="[^"]*"', "", root)
    if "viewBox" in new:
        new = re.sub(r'viewBox="[^"]*"', box, new)
    else:
        new = new.replace("<svg", "<svg " + box, 1)
    return svg.replace(root, new, 1)


def main():
    theme = os.path.join(HERE, "theme")
    rows = []
    with open(os.path.join(HERE, "icons.list"), encoding="utf-8") as listing:
        for line in listing:
            line = line.split("#", 1)[0].split()
            if line:
                rows.append((line[0], line[1]))
    for size in SIZES:
        folder = os.path.join(theme, str(size))
        os.makedirs(folder, exist_ok=True)
        for old in os.listdir(folder):
            os.remove(os.path.join(folder, old))
    for name, source in rows:
        found = designs(name, source)
        orders = {16: (16, 22, 32), 24: (22, 32, 16), 32: (32, 16, 22)}
        for size in SIZES:
            design, path = pick(found, orders[size])
            with open(path, encoding="utf-8") as f:
                svg = f.read()
            if size == 24 and design == 22:
                svg = padded(svg, 22, 24)
            with open(os.path.join(theme, str(size), name + ".svg"), "w", encoding="utf-8") as f:
                f.write(svg)

    folders = [(f"{size}", size, 1) for size in SIZES] + [(f"{size}@2x", size, 2) for size in SIZES]
    with open(os.path.join(theme, "index.theme"), "w", encoding="utf-8") as f:
        f.write("[Icon Theme]\nName=Lumvex\nComment=The icons shipped with the suite\n")
        f.write("Directories=" + ",".join(folder for folder, _, _ in folders) + "\n")
        for folder, size, scale in folders:
            f.write(f"\n[{folder}]\nSize={size}\nScale={scale}\nType=Fixed\n")
    with open(os.path.join(HERE, "icons.qrc"), "w", encoding="utf-8") as f:
        f.write('<!DOCTYPE RCC>\n<RCC version="1.0">\n<qresource prefix="/icons/lumvex">\n')
        f.write('    <file alias="index.theme">theme/index.theme</file>\n')
        for folder, size, _ in folders:
            for name, _ in rows:
                f.write(f'    <file alias="{folder}/{name}.svg">theme/{size}/{name}.svg</file>\n')
        f.write("</qresource>\n</RCC>\n")


if __name__ == "__main__":
    main()

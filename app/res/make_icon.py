#!/usr/bin/env python3
"""Draws the program's icon (a blue shield with a white tick) and writes it as an .ico
with 16, 24, 32 and 48 pixel images in 32-bit colour with alpha.

Run it again only to change the picture; the build uses the committed Tessamond.ico.
Usage: make_icon.py OUTPUT.ico
"""
import struct
import sys

SUPERSAMPLE = 4


def inside_shield(x, y):
    """x, y in 0..1 over the icon square. A shield: flat top with rounded corners, straight
    sides down to the middle, then two curves meeting in a point at the bottom."""
    left, right, top, bottom = 0.14, 0.86, 0.08, 0.94
    if x < left or x > right or y < top or y > bottom:
        return False
    corner = 0.10
    # Rounded top corners.
    cy = top + corner
    for cx in (left + corner, right - corner):
        outward = (x - cx) * (cx - 0.5) > 0
        if y < cy and outward and (x - cx) ** 2 + (y - cy) ** 2 > corner ** 2:
            return False
    waist = 0.52
    if y <= waist:
        return True
    # Below the waist the half width shrinks along a parabola to 0 at the bottom point.
    t = (y - waist) / (bottom - waist)
    half = (right - left) / 2 * (1 - t * t)
    return abs(x - 0.5) <= half


def distance_to_segment(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)
    t = max(0.0, min(1.0, t))
    qx, qy = ax + t * dx, ay + t * dy
    return ((px - qx) ** 2 + (py - qy) ** 2) ** 0.5


def on_tick(x, y):
    width = 0.075
    return (distance_to_segment(x, y, 0.31, 0.50, 0.45, 0.65) <= width
            or distance_to_segment(x, y, 0.45, 0.65, 0.71, 0.34) <= width)


def shade(x, y):
    """Colour of the shield at a point: a vertical blue gradient (RGB)."""
    top = (0x3C, 0x8D, 0xE6)
    bottom = (0x14, 0x4F, 0xA8)
    return tuple(round(a + (b - a) * y) for a, b in zip(top, bottom))


def render(size):
    """Rows of (b, g, r, a) from the top."""
    rows = []
    n = SUPERSAMPLE
    for py in range(size):
        row = []
        for px in range(size):
            cover = 0
            acc = [0, 0, 0]
            for sy in range(n):
                for sx in range(n):
                    x = (px + (sx + 0.5) / n) / size
                    y = (py + (sy + 0.5) / n) / size
                    if not inside_shield(x, y):
                        continue
                    cover += 1
                    colour = (255, 255, 255) if on_tick(x, y) else shade(x, y)
                    for i in range(3):
                        acc[i] += colour[i]
            if cover == 0:
                row.append((0, 0, 0, 0))
            else:
                r, g, b = (round(c / cover) for c in acc)
                row.append((b, g, r, round(255 * cover / (n * n))))
        rows.append(row)
    return rows


def dib(size):
    """The icon image as a DIB: header with doubled height, bottom-up pixels, AND mask."""
    rows = render(size)
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b''.join(bytes(v for p in row for v in p) for row in reversed(rows))
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for x, p in enumerate(row):
            if p[3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + pixels + bytes(mask)


def main():
    sizes = [16, 24, 32, 48]
    images = [dib(s) for s in sizes]
    out = struct.pack('<HHH', 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for s, data in zip(sizes, images):
        out += struct.pack('<BBBBHHII', s, s, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b''.join(images)
    with open(sys.argv[1], 'wb') as f:
        f.write(out)


if __name__ == '__main__':
    main()

#!/usr/bin/env python3
"""Draws the pictures of the UI package into ui/skins/ (run once; the PNGs are committed).

Only the standard library: shapes are rendered with 4x4 supersampling into RGBA pixels and
written as PNG through zlib. Usage: python3 scripts/ui-images.py [ui-folder]
"""
import math
import os
import struct
import sys
import zlib

SS = 4  # samples per pixel along each axis


def hex_rgb(text):
    text = text.lstrip('#')
    return tuple(int(text[i:i + 2], 16) for i in (0, 2, 4))


class Canvas:
    def __init__(self, width, height, fill=(0, 0, 0, 0)):
        self.w = width
        self.h = height
        self.px = [list(fill) for _ in range(width * height)]

    def blend(self, x, y, rgb, alpha):
        if alpha <= 0 or not (0 <= x < self.w and 0 <= y < self.h):
            return
        p = self.px[y * self.w + x]
        da = p[3] / 255.0
        oa = alpha + da * (1 - alpha)
        if oa <= 0:
            return
        for i in range(3):
            p[i] = (rgb[i] * alpha + p[i] * da * (1 - alpha)) / oa
        p[3] = oa * 255.0

    def shape(self, inside, rgb, opacity=1.0, box=None):
        """Covers every pixel by the share of its samples for which inside(x, y) holds."""
        x0, y0, x1, y1 = box if box else (0, 0, self.w, self.h)
        x0, y0 = max(0, int(math.floor(x0))), max(0, int(math.floor(y0)))
        x1, y1 = min(self.w, int(math.ceil(x1))), min(self.h, int(math.ceil(y1)))
        for y in range(y0, y1):
            for x in range(x0, x1):
                hits = 0
                for sy in range(SS):
                    for sx in range(SS):
                        if inside(x + (sx + 0.5) / SS, y + (sy + 0.5) / SS):
                            hits += 1
                if hits:
                    self.blend(x, y, rgb, opacity * hits / (SS * SS))

    def rect(self, x0, y0, x1, y1, rgb, opacity=1.0):
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                self.blend(x, y, rgb, opacity)

    def round_rect(self, x0, y0, x1, y1, r, rgb, opacity=1.0):
        def inside(x, y):
            if not (x0 <= x < x1 and y0 <= y < y1):
                return False
            cx = min(max(x, x0 + r), x1 - r)
            cy = min(max(y, y0 + r), y1 - r)
            return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
        self.shape(inside, rgb, opacity, (x0, y0, x1, y1))

    def circle(self, cx, cy, r, rgb, opacity=1.0):
        self.shape(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, rgb, opacity,
                   (cx - r - 1, cy - r - 1, cx + r + 1, cy + r + 1))

    def ring(self, cx, cy, r0, r1, rgb, a0=0.0, a1=360.0, opacity=1.0):
        def inside(x, y):
            d = (x - cx) ** 2 + (y - cy) ** 2
            if not (r0 * r0 <= d <= r1 * r1):
                return False
            ang = math.degrees(math.atan2(y - cy, x - cx)) % 360
            return a0 <= ang <= a1 if a0 <= a1 else (ang >= a0 or ang <= a1)
        self.shape(inside, rgb, opacity, (cx - r1 - 1, cy - r1 - 1, cx + r1 + 1, cy + r1 + 1))

    def line(self, xa, ya, xb, yb, width, rgb, opacity=1.0):
        dx, dy = xb - xa, yb - ya
        length2 = dx * dx + dy * dy
        half = width / 2.0

        def inside(x, y):
            t = max(0.0, min(1.0, ((x - xa) * dx + (y - ya) * dy) / length2))
            px, py = xa + t * dx, ya + t * dy
            return (x - px) ** 2 + (y - py) ** 2 <= half * half
        self.shape(inside, rgb, opacity,
                   (min(xa, xb) - half - 1, min(ya, yb) - half - 1, max(xa, xb) + half + 1, max(ya, yb) + half + 1))

    def polygon(self, points, rgb, opacity=1.0):
        def inside(x, y):
            result = False
            j = len(points) - 1
            for i in range(len(points)):
                xi, yi = points[i]
                xj, yj = points[j]
                if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                    result = not result
                j = i
            return result
        xs = [p[0] for p in points]
        ys = [p[1] for p in points]
        self.shape(inside, rgb, opacity, (min(xs) - 1, min(ys) - 1, max(xs) + 1, max(ys) + 1))

    def paste(self, other, ox, oy):
        for y in range(other.h):
            for x in range(other.w):
                p = other.px[y * other.w + x]
                if p[3] > 0:
                    self.blend(ox + x, oy + y, p[:3], p[3] / 255.0)

    def save(self, path, alpha=True):
        rows = []
        for y in range(self.h):
            row = bytearray([0])
            for x in range(self.w):
                p = self.px[y * self.w + x]
                values = [int(round(v)) for v in (p if alpha else p[:3])]
                row.extend(max(0, min(255, v)) for v in values)
            rows.append(bytes(row))
        raw = filtered(rows, 4 if alpha else 3)

        def chunk(kind, data):
            body = kind + data
            return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xFFFFFFFF)
        header = struct.pack('>IIBBBBB', self.w, self.h, 8, 6 if alpha else 2, 0, 0, 0)
        with open(path, 'wb') as out:
            out.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) +
                      chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def filtered(rows, bpp):
    """Each row with whichever of the filters none, sub and up leaves the smallest sum."""
    out = bytearray()
    previous = bytes(len(rows[0]))
    for row in rows:
        data = row[1:]
        prev = previous[1:]
        candidates = [
            (0, data),
            (1, bytes((data[i] - (data[i - bpp] if i >= bpp else 0)) & 0xFF for i in range(len(data)))),
            (2, bytes((data[i] - prev[i]) & 0xFF for i in range(len(data)))),
        ]
        kind, best = min(candidates, key=lambda c: sum(v if v < 128 else 256 - v for v in c[1]))
        out.append(kind)
        out.extend(best)
        previous = row
    return bytes(out)


def strip(frames):
    """Frames of one size side by side."""
    result = Canvas(frames[0].w * len(frames), frames[0].h)
    for i, frame in enumerate(frames):
        result.paste(frame, i * frame.w, 0)
    return result


WHITE = (255, 255, 255)
BLUE = hex_rgb('2F80ED')


# --- Window backgrounds: a header gradient that settles into one colour -----------------

BACKGROUNDS = [
    ('bk_blue.png', '1B5FC9', '3A8EF0'),
    ('bk_teal.png', '0B7A7E', '26AFA6'),
    ('bk_green.png', '1F7A46', '43AE6E'),
    ('bk_purple.png', '4A33B0', '7A5FE0'),
    ('bk_orange.png', 'C4531A', 'EE8A3A'),
    ('bk_graphite.png', '23272E', '4A515C'),
]


def background(top, bottom, width=700, height=480):
    c = Canvas(width, height)
    a, b = hex_rgb(top), hex_rgb(bottom)
    for y in range(height):
        t = min(1.0, y / 140.0)
        for x in range(width):
            # A soft light from the upper left; the lower part is one colour.
            glow = max(0.0, 1.0 - ((x / width) * 0.9 + (y / 160.0) * 0.6)) * 0.18 * (1 - t)
            rgb = [a[i] + (b[i] - a[i]) * t for i in range(3)]
            rgb = [v + (255 - v) * glow for v in rgb]
            c.px[y * width + x] = [rgb[0], rgb[1], rgb[2], 255]
    return c


# --- Buttons: four looks (normal, hover, pressed, disabled), drawn as nine-grids --------

def button_strip(looks, width=24, height=30, radius=3):
    frames = []
    for border, fill in looks:
        f = Canvas(width, height)
        f.round_rect(0, 0, width, height, radius, hex_rgb(border))
        f.round_rect(1, 1, width - 1, height - 1, radius - 1, hex_rgb(fill))
        frames.append(f)
    return strip(frames)


def caption_buttons(glyph, hover_fill, pressed_fill, width=30, height=28):
    looks = [(None, 0.0, 1.0), hover_fill + (1.0,), pressed_fill + (1.0,), (None, 0.0, 0.5)]
    frames = []
    for fill, opacity, glyph_opacity in looks:
        f = Canvas(width, height)
        if fill is not None:
            f.rect(0, 0, width, height, hex_rgb(fill), opacity)
        glyph(f, width / 2.0, height / 2.0, glyph_opacity)
        frames.append(f)
    return strip(frames)


def glyph_close(c, cx, cy, opacity):
    c.line(cx - 5, cy - 5, cx + 5, cy + 5, 1.6, WHITE, opacity)
    c.line(cx - 5, cy + 5, cx + 5, cy - 5, 1.6, WHITE, opacity)


def glyph_min(c, cx, cy, opacity):
    c.line(cx - 6, cy + 1, cx + 6, cy + 1, 1.6, WHITE, opacity)


def glyph_skin(c, cx, cy, opacity):
    # A shirt: the skin of the window.
    pts = [(-7, -4), (-3, -7), (-1.5, -5.5), (1.5, -5.5), (3, -7), (7, -4), (5, -1),
           (4, -2), (4, 7), (-4, 7), (-4, -2), (-5, -1)]
    c.polygon([(cx + x, cy + y) for x, y in pts], WHITE, opacity)


# --- Check boxes and radio buttons: six looks ---------------------------------------------

def check_mark(c, ox, oy, scale, rgb, width, opacity=1.0):
    c.line(ox + 3.5 * scale, oy + 8 * scale, ox + 6.5 * scale, oy + 11 * scale, width, rgb, opacity)
    c.line(ox + 6.5 * scale, oy + 11 * scale, ox + 12.5 * scale, oy + 4.5 * scale, width, rgb, opacity)


def check_strip():
    looks = [
        ('B5BCC6', 'FFFFFF', False), ('2F80ED', 'FFFFFF', False), ('2F80ED', '2F80ED', True),
        ('D5D9DF', 'F2F3F5', False), ('4A92F0', '4A92F0', True), ('B9C2CE', 'B9C2CE', True),
    ]
    frames = []
    for border, fill, checked in looks:
        f = Canvas(16, 16)
        f.round_rect(1, 1, 15, 15, 2.5, hex_rgb(border))
        f.round_rect(2, 2, 14, 14, 1.5, hex_rgb(fill))
        if checked:
            check_mark(f, 0, 0, 1.0, WHITE, 1.8)
        frames.append(f)
    return strip(frames)


def radio_strip():
    looks = [
        ('B5BCC6', 'FFFFFF', None), ('2F80ED', 'FFFFFF', None), ('2F80ED', 'FFFFFF', '2F80ED'),
        ('D5D9DF', 'F2F3F5', None), ('4A92F0', 'FFFFFF', '4A92F0'), ('C9CFD8', 'F2F3F5', 'B9C2CE'),
    ]
    frames = []
    for border, fill, dot in looks:
        f = Canvas(16, 16)
        f.circle(8, 8, 7, hex_rgb(border))
        f.circle(8, 8, 6, hex_rgb(fill))
        if dot:
            f.circle(8, 8, 3.5, hex_rgb(dot))
        frames.append(f)
    return strip(frames)


# --- Scroll bar: four cells (track, thumb, thumb hover, thumb pressed) of three rows -------

def scroll_strip(cell=8, row=6):
    c = Canvas(cell * 4, row * 3)
    colors = ['E9ECF0', 'C5CBD3', 'A9B1BC', '929BA8']
    for i, color in enumerate(colors):
        x0 = i * cell + (0 if i == 0 else 1)
        x1 = (i + 1) * cell - (0 if i == 0 else 1)
        r = (x1 - x0) / 2.0
        c.round_rect(x0, 0, x1, row * 3, r, hex_rgb(color))
    return c


# --- Message box icons, logo and tray icon --------------------------------------------

def icon_disc(color):
    c = Canvas(32, 32)
    c.circle(16, 16, 15, hex_rgb(color))
    return c


def icon_error():
    c = icon_disc('E5484D')
    c.line(11, 11, 21, 21, 3.2, WHITE)
    c.line(11, 21, 21, 11, 3.2, WHITE)
    return c


def icon_question():
    c = icon_disc('2F80ED')
    c.ring(16, 12.5, 3.2, 6.2, WHITE, 180, 80)
    c.line(17.2, 16.2, 16, 18.5, 3.0, WHITE)
    c.line(16, 18.5, 16, 19.5, 3.0, WHITE)
    c.circle(16, 24.3, 1.9, WHITE)
    return c


def icon_info():
    c = icon_disc('2F80ED')
    c.circle(16, 9.5, 2.1, WHITE)
    c.line(16, 14.5, 16, 23.5, 3.4, WHITE)
    return c


def icon_warn():
    c = Canvas(32, 32)
    c.polygon([(16, 2.5), (30.5, 28.5), (1.5, 28.5)], hex_rgb('F5A623'))
    c.line(16, 11, 16, 19.5, 3.0, WHITE)
    c.circle(16, 24, 1.8, WHITE)
    return c


def icon_check():
    c = icon_disc('27AE60')
    check_mark(c, 1.5, 3, 1.8, WHITE, 3.2)
    return c


def shield(size, body='2F80ED', edge='1B5FC9', mark=True):
    c = Canvas(size, size)
    s = size / 32.0

    def outline(inset):
        pts = []
        top = 2.5 + inset
        left, right = 4.5 + inset, 27.5 - inset
        pts.append((16 * s, (top - 1.2) * s))
        pts.append((right * s, (top + 2.5) * s))
        for k in range(0, 11):
            t = k / 10.0
            y = top + 4 + t * (25 - inset - top - 4)
            x = right - (right - 16) * (t ** 2.2)
            pts.append((x * s, y * s))
        for k in range(10, -1, -1):
            t = k / 10.0
            y = top + 4 + t * (25 - inset - top - 4)
            x = left + (16 - left) * (t ** 2.2)
            pts.append((x * s, y * s))
        pts.append((left * s, (top + 2.5) * s))
        return pts
    c.polygon(outline(0), hex_rgb(edge))
    c.polygon(outline(1.6), hex_rgb(body))
    if mark:
        check_mark(c, 5.2 * s, 2.5 * s, 1.35 * s, WHITE, 2.6 * s)
    return c


def marker():
    # Under the current section item: a light wash with an accent at its left edge.
    c = Canvas(12, 12)
    c.rect(0, 0, 12, 12, hex_rgb('E6F0FD'))
    c.rect(0, 0, 3, 12, BLUE)
    return c


def window_frame():
    # The window's one-pixel outline; the inside stays transparent.
    c = Canvas(8, 8)
    edge = hex_rgb('1A4F9C')
    c.rect(0, 0, 8, 1, edge)
    c.rect(0, 7, 8, 8, edge)
    c.rect(0, 0, 1, 8, edge)
    c.rect(7, 0, 8, 8, edge)
    return c


def popup_background():
    # White with a one-pixel outline, drawn as a nine-grid: every pixel opaque.
    c = Canvas(12, 12)
    c.rect(0, 0, 12, 12, hex_rgb('B8C0CC'))
    c.rect(1, 1, 11, 11, WHITE)
    return c


def main():
    ui = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', 'ui')
    out = os.path.join(ui, 'skins')
    os.makedirs(out, exist_ok=True)

    def save(name, canvas, alpha=True):
        canvas.save(os.path.join(out, name), alpha)

    for name, top, bottom in BACKGROUNDS:
        save(name, background(top, bottom), alpha=False)

    save('btn_primary.png', button_strip([('2A73D6', '2F80ED'), ('3D8CF2', '4A92F0'),
                                          ('1F5FB8', '2468C4'), ('A9C6EE', 'B9D1F2')]))
    save('btn_normal.png', button_strip([('C8CDD4', 'FFFFFF'), ('2F80ED', 'F2F7FE'),
                                         ('2468C4', 'E3EDFB'), ('DDE0E4', 'F5F6F7')]))
    save('sys_close.png', caption_buttons(glyph_close, ('E5484D', 1.0), ('C23B40', 1.0)))
    save('sys_min.png', caption_buttons(glyph_min, ('FFFFFF', 0.2), ('000000', 0.12)))
    save('sys_skin.png', caption_buttons(glyph_skin, ('FFFFFF', 0.2), ('000000', 0.12)))
    save('checkbox.png', check_strip())
    save('radio.png', radio_strip())
    save('scrollbar.png', scroll_strip())
    save('icon_error.png', icon_error())
    save('icon_question.png', icon_question())
    save('icon_warn.png', icon_warn())
    save('icon_info.png', icon_info())
    save('icon_check.png', icon_check())
    save('tray.png', shield(32))
    save('logo_20.png', shield(20))
    save('logo_48.png', shield(48))
    save('marker.png', marker())
    save('wnd_frame.png', window_frame())
    save('popup_bk.png', popup_background())


if __name__ == '__main__':
    main()

#!/usr/bin/python3
"""Draws the installer's artwork and the payload's data files into resources/.

Every image is drawn from code so the set can be remade, restyled or resized in
one place; the output is byte-for-byte the same on every run with the same
Pillow. Run it with the system interpreter, which has Pillow:

    /usr/bin/python3 tools/artwork/generate.py
"""

from __future__ import annotations

import math
import struct
import sys
import zlib
from io import BytesIO
from pathlib import Path

from PIL import Image, ImageDraw, ImageFilter, ImageFont

ROOT = Path(__file__).resolve().parents[2]
RESOURCES = ROOT / "resources"
FONT_FILE = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"

# Shapes are drawn this many times larger and box-filtered down, which gives
# even anti-aliasing for every primitive, text included.
SUPERSAMPLE = 4

GREEN = (0x00, 0x9A, 0x61)
GREEN_LIGHT = (0x1C, 0xB0, 0x77)
GREEN_DARK = (0x00, 0x7C, 0x4E)
GREEN_TINT = (0xE6, 0xF5, 0xEF)
GREEN_TINT_DEEP = (0xD0, 0xEC, 0xE0)
GREY_CAPTION = (0x43, 0x43, 0x42)
GREY = (0x60, 0x60, 0x60)
GREY_BORDER = (0xC6, 0xC6, 0xC6)
GREY_LINE = (0xE0, 0xE0, 0xE0)
GREY_PALE = (0xF2, 0xF2, 0xF2)
GREY_DISABLED = (0xC8, 0xC8, 0xC8)
WHITE = (0xFF, 0xFF, 0xFF)
BLACK = (0x00, 0x00, 0x00)
CLOSE_RED = (0xE0, 0x4B, 0x4B)
CLOSE_RED_DARK = (0xBE, 0x36, 0x36)

# The pack format stores entries between these markers without escaping, so an
# image that happened to contain one would be cut apart when the pack is read.
PACK_SEPARATORS = (
    bytes.fromhex("340D81F9BDD70A0B60C93405"),
    bytes.fromhex("350E82FABED80B0C60C93405"),
)


def Rgba(colour, alpha=None):
    if len(colour) == 4 and alpha is None:
        return tuple(colour)
    return (colour[0], colour[1], colour[2], 255 if alpha is None else alpha)


def Mix(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


class Canvas:
    """An RGBA drawing surface addressed in final-image pixels (floats allowed)."""

    def __init__(self, width, height, background=(0, 0, 0, 0)):
        self.width = width
        self.height = height
        self.image = Image.new("RGBA", (width * SUPERSAMPLE, height * SUPERSAMPLE), Rgba(background))

    # Pillow's drawing calls overwrite RGBA pixels instead of blending them, so
    # each shape goes onto its own layer and is composited.
    def _layer(self):
        layer = Image.new("RGBA", self.image.size, (0, 0, 0, 0))
        return layer, ImageDraw.Draw(layer)

    def _merge(self, layer):
        self.image.alpha_composite(layer)

    @staticmethod
    def _box(box):
        x0, y0, x1, y1 = box
        s = SUPERSAMPLE
        return (round(x0 * s), round(y0 * s), round(x1 * s) - 1, round(y1 * s) - 1)

    @staticmethod
    def _points(points):
        return [(x * SUPERSAMPLE, y * SUPERSAMPLE) for x, y in points]

    def rect(self, box, colour, radius=0):
        layer, draw = self._layer()
        draw.rounded_rectangle(self._box(box), radius * SUPERSAMPLE, fill=Rgba(colour))
        self._merge(layer)

    def framed_rect(self, box, border, fill, radius=0, thickness=1):
        # Border and fill share one layer so a translucent (or empty) fill
        # replaces the border colour inside instead of blending over it.
        layer, draw = self._layer()
        draw.rounded_rectangle(self._box(box), radius * SUPERSAMPLE, fill=Rgba(border))
        x0, y0, x1, y1 = box
        inner = (x0 + thickness, y0 + thickness, x1 - thickness, y1 - thickness)
        draw.rounded_rectangle(self._box(inner), max(0, radius - thickness) * SUPERSAMPLE, fill=Rgba(fill))
        self._merge(layer)

    def gradient_rect(self, box, top, bottom, radius=0):
        x0, y0, x1, y1 = self._box(box)
        span = max(1, y1 - y0)
        layer = Image.new("RGBA", self.image.size, (0, 0, 0, 0))
        draw = ImageDraw.Draw(layer)
        for y in range(y0, y1 + 1):
            draw.line([(x0, y), (x1, y)], fill=Rgba(Mix(top, bottom, (y - y0) / span)))
        mask = Image.new("L", self.image.size, 0)
        ImageDraw.Draw(mask).rounded_rectangle((x0, y0, x1, y1), radius * SUPERSAMPLE, fill=255)
        clipped = Image.new("RGBA", self.image.size, (0, 0, 0, 0))
        clipped.paste(layer, (0, 0), mask)
        self._merge(clipped)

    def ellipse(self, box, colour):
        layer, draw = self._layer()
        draw.ellipse(self._box(box), fill=Rgba(colour))
        self._merge(layer)

    def circle(self, cx, cy, radius, colour):
        self.ellipse((cx - radius, cy - radius, cx + radius, cy + radius), colour)

    def ring(self, cx, cy, radius, thickness, colour):
        layer, draw = self._layer()
        box = self._box((cx - radius, cy - radius, cx + radius, cy + radius))
        draw.ellipse(box, outline=Rgba(colour), width=round(thickness * SUPERSAMPLE))
        self._merge(layer)

    def ellipse_outline(self, box, thickness, colour):
        layer, draw = self._layer()
        draw.ellipse(self._box(box), outline=Rgba(colour), width=round(thickness * SUPERSAMPLE))
        self._merge(layer)

    def polygon(self, points, colour):
        layer, draw = self._layer()
        draw.polygon(self._points(points), fill=Rgba(colour))
        self._merge(layer)

    def line(self, points, thickness, colour, round_caps=True):
        layer, draw = self._layer()
        scaled = self._points(points)
        width = round(thickness * SUPERSAMPLE)
        draw.line(scaled, fill=Rgba(colour), width=width, joint="curve")
        if round_caps:
            r = width / 2
            for x, y in (scaled[0], scaled[-1]):
                draw.ellipse((x - r, y - r, x + r, y + r), fill=Rgba(colour))
        self._merge(layer)

    def arc(self, cx, cy, radius, start, end, thickness, colour):
        layer, draw = self._layer()
        box = self._box((cx - radius, cy - radius, cx + radius, cy + radius))
        draw.arc(box, start, end, fill=Rgba(colour), width=round(thickness * SUPERSAMPLE))
        self._merge(layer)

    def text(self, text, cx, cy, size, colour, spacing=0.0, weight=0.0):
        """Centres the ink of `text` on (cx, cy); weight thickens the strokes."""
        font = ImageFont.truetype(FONT_FILE, round(size * SUPERSAMPLE), index=0)
        stroke = round(weight * SUPERSAMPLE)
        advances = [font.getlength(ch) + spacing * SUPERSAMPLE for ch in text]
        run = sum(advances) - spacing * SUPERSAMPLE
        layer, draw = self._layer()
        x = stroke + 2
        y = stroke + 2
        for ch, advance in zip(text, advances):
            draw.text((x, y), ch, font=font, fill=Rgba(colour), stroke_width=stroke, stroke_fill=Rgba(colour))
            x += advance
        ink = layer.getchannel("A").getbbox()
        if ink is None:
            return
        # Centre horizontally on the advance run and vertically on the ink, so
        # characters with low or short strokes do not pull the line off-centre.
        left = cx * SUPERSAMPLE - run / 2 - (stroke + 2)
        top = cy * SUPERSAMPLE - (ink[1] + ink[3]) / 2
        moved = Image.new("RGBA", self.image.size, (0, 0, 0, 0))
        moved.paste(layer, (round(left), round(top)))
        self._merge(moved)

    def paste(self, other, x=0, y=0):
        layer = Image.new("RGBA", self.image.size, (0, 0, 0, 0))
        layer.paste(other.image, (x * SUPERSAMPLE, y * SUPERSAMPLE))
        self._merge(layer)

    def shadow_of(self, shape, blur, alpha, dx=0.0, dy=0.0):
        """Puts a soft black shadow of another canvas's silhouette below what follows."""
        silhouette = shape.image.getchannel("A").point(lambda v: v * alpha // 255)
        silhouette = silhouette.filter(ImageFilter.GaussianBlur(blur * SUPERSAMPLE))
        layer = Image.new("RGBA", self.image.size, (0, 0, 0, 0))
        black = Image.new("RGBA", self.image.size, (0, 0, 0, 255))
        layer.paste(black, (round(dx * SUPERSAMPLE), round(dy * SUPERSAMPLE)), silhouette)
        self._merge(layer)

    def finish(self):
        return self.image.resize((self.width, self.height), Image.BOX)


def HStrip(frames):
    """Places equally sized frames side by side, first frame on the left."""
    width = sum(frame.width for frame in frames)
    strip = Image.new("RGBA", (width, frames[0].height), (0, 0, 0, 0))
    x = 0
    for frame in frames:
        strip.paste(frame, (x, 0))
        x += frame.width
    return strip


def OnMatte(image, matte=WHITE):
    base = Image.new("RGBA", image.size, Rgba(matte))
    base.alpha_composite(image)
    return base.convert("RGB")


def GifBytes(image, matte=WHITE):
    """GIF has one-bit transparency, so the picture is flattened onto the colour it is shown on."""
    flat = OnMatte(image, matte)
    paletted = flat.quantize(colors=256, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)
    return Encode(paletted, "GIF")


def TransparentGifBytes(image):
    """Keeps fully transparent pixels transparent; every other pixel becomes opaque."""
    rgb = OnMatte(image, WHITE)
    paletted = rgb.quantize(colors=255, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)
    palette = paletted.getpalette()[: 255 * 3]
    palette += [0, 0, 0] * (256 - len(palette) // 3)
    paletted.putpalette(palette)
    alpha = image.getchannel("A")
    pixels = paletted.load()
    alphas = alpha.load()
    for y in range(image.height):
        for x in range(image.width):
            if alphas[x, y] == 0:
                pixels[x, y] = 255
    return Encode(paletted, "GIF", transparency=255)


def Encode(image, kind, **options):
    out = BytesIO()
    if kind == "PNG":
        image.save(out, "PNG", optimize=True, **options)
    else:
        image.save(out, kind, **options)
    return out.getvalue()


def PngBytes(image):
    return Encode(image, "PNG")


# ---------------------------------------------------------------- shared looks


def CheckBox(checked, state, matte=None):
    """14 x 14 box. state: 1 normal, 2 hover, 3 pressed."""
    c = Canvas(14, 14, Rgba(matte) if matte else (0, 0, 0, 0))
    box = (0, 0, 14, 14)
    if checked:
        fill = {1: GREEN, 2: GREEN_LIGHT, 3: GREEN_DARK}[state]
        c.rect(box, fill, radius=2.5)
        c.line([(3.6, 7.3), (6.0, 9.7), (10.5, 4.6)], 1.7, WHITE)
    else:
        border = {1: (0xA9, 0xA9, 0xA9), 2: GREEN, 3: GREEN_DARK}[state]
        fill = {1: WHITE, 2: WHITE, 3: GREEN_TINT_DEEP}[state]
        c.framed_rect(box, border, fill, radius=2.5)
    return c.finish()


def RadioBox(checked, state):
    c = Canvas(14, 14)
    if checked:
        ring = {1: GREEN, 2: GREEN_LIGHT, 3: GREEN_DARK}[state]
        c.circle(7, 7, 6.5, ring)
        c.circle(7, 7, 5.4, WHITE)
        c.circle(7, 7, 3.1, ring)
    else:
        ring = {1: (0xA9, 0xA9, 0xA9), 2: GREEN, 3: GREEN_DARK}[state]
        fill = {1: WHITE, 2: WHITE, 3: GREEN_TINT_DEEP}[state]
        c.circle(7, 7, 6.5, ring)
        c.circle(7, 7, 5.5, fill)
    return c.finish()


def PushButton(width, height, state, radius=3):
    """The default light button, drawn for nine-slice stretching."""
    c = Canvas(width, height)
    box = (0, 0, width, height)
    if state == 1:
        c.rect(box, GREY_BORDER, radius)
        c.gradient_rect((1, 1, width - 1, height - 1), WHITE, (0xF1, 0xF1, 0xF1), radius - 1)
    elif state == 2:
        c.rect(box, GREEN, radius)
        c.gradient_rect((1, 1, width - 1, height - 1), (0xF4, 0xFB, 0xF8), (0xE2, 0xF3, 0xEB), radius - 1)
    else:
        c.rect(box, GREEN_DARK, radius)
        c.rect((1, 1, width - 1, height - 1), GREEN_TINT_DEEP, radius - 1)
    return c.finish()


def FilledButton(width, height, top, bottom, radius=3, ring=None):
    c = Canvas(width, height)
    c.gradient_rect((0, 0, width, height), top, bottom, radius)
    if ring is not None:
        # A thin inner ring marks the focused/default button without changing its size.
        c.framed_rect((2, 2, width - 2, height - 2), ring, (0, 0, 0, 0), max(0, radius - 2))
    return c.finish()


def OutlineButton(width, height, border, fill, radius=3):
    c = Canvas(width, height)
    c.framed_rect((0, 0, width, height), border, fill, radius)
    return c.finish()


# --------------------------------------------------------------- caption icons


def CaptionBackground(c, state, danger):
    box = (0, 0, c.width, c.height)
    if state == 2:
        c.rect(box, CLOSE_RED if danger else Rgba(WHITE, 48), radius=3)
    elif state == 3:
        c.rect(box, CLOSE_RED_DARK if danger else Rgba(BLACK, 46), radius=3)


def CaptionButton(width, height, state, glyph, danger=False):
    c = Canvas(width, height)
    CaptionBackground(c, state, danger)
    glyph(c, width / 2, height / 2)
    return c.finish()


def GlyphClose(c, cx, cy):
    r = 5.0
    c.line([(cx - r, cy - r), (cx + r, cy + r)], 1.6, WHITE)
    c.line([(cx - r, cy + r), (cx + r, cy - r)], 1.6, WHITE)


def GlyphMinimise(c, cx, cy):
    c.line([(cx - 5.5, cy + 0.5), (cx + 5.5, cy + 0.5)], 1.6, WHITE, round_caps=False)


def GlyphMaximise(c, cx, cy):
    c.framed_rect((cx - 5, cy - 4.5, cx + 5, cy + 4.5), WHITE, (0, 0, 0, 0), radius=1, thickness=1.5)


def GlyphMenu(c, cx, cy):
    for dy in (-4, 0, 4):
        c.line([(cx - 6, cy + dy), (cx + 6, cy + dy)], 1.5, WHITE)


def GlyphSkin(c, cx, cy):
    x, y = cx - 15, cy - 11.5
    shirt = [(10.5, 6), (13, 5), (15, 6.8), (17, 5), (19.5, 6), (22.5, 9.2), (20.4, 11.2), (19.5, 10.4),
             (19.5, 18), (10.5, 18), (10.5, 10.4), (9.6, 11.2), (7.5, 9.2), (10.5, 6)]
    c.line([(x + px, y + py) for px, py in shirt], 1.4, WHITE)


def GlyphSettings(c, cx, cy):
    for i in range(8):
        a = math.radians(i * 45 + 22.5)
        c.line([(cx + 4.5 * math.cos(a), cy + 4.5 * math.sin(a)), (cx + 7.4 * math.cos(a), cy + 7.4 * math.sin(a))],
               2.6, WHITE, round_caps=False)
    c.ring(cx, cy, 5.6, 3.0, WHITE)


# -------------------------------------------------------------------- shadows


def DistanceOutside(x, y, box, radius):
    x0, y0, x1, y1 = box
    nx = min(max(x, x0 + radius), x1 - radius)
    ny = min(max(y, y0 + radius), y1 - radius)
    return math.hypot(x - nx, y - ny) - radius


def ShadowFrame(width, height, window, radius, reach, peak):
    """A soft shadow around `window` (the area the window covers stays fully transparent).

    The falloff depends only on the distance to the window's edge, so every
    edge has the same profile and the frame stretches cleanly as nine slices."""
    image = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    pixels = image.load()
    samples = 4
    for y in range(height):
        for x in range(width):
            total = 0.0
            for sy in range(samples):
                for sx in range(samples):
                    d = DistanceOutside(x + (sx + 0.5) / samples, y + (sy + 0.5) / samples, window, radius)
                    if 0 < d < reach:
                        total += (1 - d / reach) ** 2
            alpha = round(255 * peak * total / samples ** 2)
            if DistanceOutside(x + 0.5, y + 0.5, window, radius) <= -0.5:
                alpha = 0
            pixels[x, y] = (0, 0, 0, alpha)
    return image


# ----------------------------------------------------------------- skin pieces


def Chevron(c, cx, cy, direction, size, thickness, colour):
    s = size
    shapes = {
        "down": [(cx - s, cy - s / 2), (cx, cy + s / 2), (cx + s, cy - s / 2)],
        "up": [(cx - s, cy + s / 2), (cx, cy - s / 2), (cx + s, cy + s / 2)],
        "left": [(cx + s / 2, cy - s), (cx - s / 2, cy), (cx + s / 2, cy + s)],
        "right": [(cx - s / 2, cy - s), (cx + s / 2, cy), (cx - s / 2, cy + s)],
    }
    c.line(shapes[direction], thickness, colour)


def InfoIcon():
    c = Canvas(32, 32)
    c.circle(16, 16, 15, GREEN)
    c.circle(16, 9.6, 2.1, WHITE)
    c.rect((14.3, 13.4, 17.7, 24.6), WHITE, radius=1.5)
    return c.finish()


def SliderThumb():
    thumb = Canvas(16, 16)
    thumb.circle(8, 8, 6.6, GREEN)
    c = Canvas(16, 16)
    c.shadow_of(thumb, 0.8, 70, dy=0.6)
    c.circle(8, 8, 6.6, GREEN)
    c.circle(8, 8, 4.8, WHITE)
    c.circle(8, 8, 2.2, GREEN)
    return c.finish()


def NavFrame(radius):
    c = Canvas(60, 30)
    c.framed_rect((0, 0, 60, 30), Rgba(WHITE, 150), Rgba(WHITE, 38), radius)
    return c.finish()


def ItemSelectedStrip():
    frames = []
    for border, fill in ((None, None), (Rgba(GREEN, 90), Rgba(GREEN_TINT, 160)), (GREEN, GREEN_TINT)):
        c = Canvas(60, 60)
        if border is not None:
            c.framed_rect((0, 0, 60, 60), border, fill, radius=3)
        frames.append(c.finish())
    return HStrip(frames)


def ScrollBoxes():
    frames = []
    for direction in ("up", "down", "left", "right"):
        c = Canvas(16, 16)
        c.framed_rect((0, 0, 16, 16), (0xD4, 0xD4, 0xD4), (0xF4, 0xF4, 0xF4), radius=2)
        Chevron(c, 8, 8, direction, 3.2, 1.4, GREY)
        frames.append(c.finish())
    return HStrip(frames)


def ComboDropdown():
    c = Canvas(20, 24)
    c.line([(0.5, 5), (0.5, 19)], 1, GREY_LINE, round_caps=False)
    Chevron(c, 10.5, 12, "down", 3.6, 1.5, GREY)
    return c.finish()


def MenuSeparator():
    c = Canvas(100, 5)
    c.rect((0, 2, 100, 3), GREY_LINE)
    return c.finish()


def Plain(width, height, colour, radius=0, border=None):
    c = Canvas(width, height)
    if border is None:
        c.rect((0, 0, width, height), colour, radius)
    else:
        c.framed_rect((0, 0, width, height), border, colour, radius)
    return c.finish()


def ProgressBack(width, height, radius):
    c = Canvas(width, height)
    c.framed_rect((0, 0, width, height), (0xD6, 0xDB, 0xD9), (0xEA, 0xEE, 0xEC), radius)
    return c.finish()


def ProgressValue(width, height, radius):
    c = Canvas(width, height)
    c.gradient_rect((0, 0, width, height), (0x16, 0xB1, 0x75), (0x00, 0x8F, 0x5A), radius)
    # A faint highlight along the top edge; it stays within the fixed margins.
    c.rect((radius, 1, width - radius, 2), Rgba(WHITE, 70))
    return c.finish()


def StyleStrip2():
    looks = [(Mix(GREEN_LIGHT, GREEN, 0.4), GREEN, None),
             (Mix(GREEN_LIGHT, WHITE, 0.12), GREEN_LIGHT, None),
             (GREEN_DARK, Mix(GREEN_DARK, BLACK, 0.08), None),
             ((0xD2, 0xD2, 0xD2), (0xC4, 0xC4, 0xC4), None),
             (Mix(GREEN_LIGHT, GREEN, 0.4), GREEN, Rgba(WHITE, 170))]
    return HStrip([FilledButton(60, 26, top, bottom, 3, ring) for top, bottom, ring in looks])


def StyleStrip3():
    looks = [(GREEN, WHITE), (GREEN, GREEN_TINT), (GREEN_DARK, GREEN_TINT_DEEP), ((0xD6, 0xD6, 0xD6), (0xF6, 0xF6, 0xF6))]
    return HStrip([OutlineButton(60, 26, border, fill) for border, fill in looks])


def StyleStrip4():
    looks = [((0x6C, 0x6C, 0x6C), GREY), ((0x80, 0x80, 0x80), (0x70, 0x70, 0x70)),
             (GREY_CAPTION, (0x3A, 0x3A, 0x39)), ((0xD0, 0xD0, 0xD0), (0xC4, 0xC4, 0xC4))]
    return HStrip([FilledButton(100, 32, top, bottom, 4) for top, bottom in looks])


def SkinEntries():
    """The built-in skin pack, in stored order: (file stem, name, image, gif?)."""
    entries = []

    def add(stem, name, image, gif=False):
        entries.append((stem, name, image, gif))

    for state in (1, 2, 3):
        add(f"button_{state}", f"按钮_VadidadUZ_资源_{state}", PushButton(60, 24, state))
    for state in (1, 2, 3):
        add(f"menu_{state}", f"菜单_VadidadUZ_资源_{state}", CaptionButton(32, 28, state, GlyphMenu))
    for state in (1, 2, 3):
        add(f"close_{state}", f"关闭按钮_VadidadUZ_资源_{state}", CaptionButton(32, 28, state, GlyphClose, danger=True))
    add("listbox_hover", "列表框_悬停_VadidadUZ_资源", Plain(40, 24, GREEN_TINT))
    for state in (1, 2, 3):
        add(f"skin_{state}", f"皮肤_VadidadUZ_资源_{state}", CaptionButton(30, 23, state, GlyphSkin))
    add("msgbox_info_icon", "信息框_提示图标_VadidadUZ_资源", InfoIcon())
    add("shadow_rounded", "圆角矩形_阴影_外形框_VadidadUZ_资源",
        ShadowFrame(34, 87, (6, 5, 26, 82), radius=4, reach=6.5, peak=0.34))
    add("shadow_square", "直角矩形_阴影_外形框_VadidadUZ_资源",
        ShadowFrame(34, 87, (9, 9, 25, 78), radius=0, reach=9.5, peak=0.30))
    for state in (1, 2, 3):
        add(f"maximise_{state}", f"最大化_VadidadUZ_资源_{state}", CaptionButton(30, 23, state, GlyphMaximise))
    for state in (1, 2, 3):
        add(f"minimise_{state}", f"最小化_VadidadUZ_资源_{state}", CaptionButton(32, 28, state, GlyphMinimise))
    add("scrollbar_thumb", "滚动条_滚动块_VadidadUZ_资源", Plain(10, 40, (0xC4, 0xC4, 0xC4), radius=5))
    add("scrollbar_track", "滚动条_滚动槽_VadidadUZ_资源", Plain(10, 40, (0xF0, 0xF0, 0xF0), radius=5))
    add("listbox_border", "列表框_边框_VadidadUZ_资源", Plain(40, 40, WHITE, border=GREY_BORDER))
    add("tips_box", "TipsBox", Plain(60, 30, (0xFB, 0xFB, 0xFB), radius=3, border=(0xBD, 0xBD, 0xBD)))
    add("combo_box", "组合框_背景框_VadidadUZ_资源", Plain(80, 24, WHITE, radius=2, border=GREY_BORDER))
    add("combo_dropdown", "组合框_下拉按钮_VadidadUZ_资源", ComboDropdown())
    add("shadow_small", "外形边框_阴影偏小", ShadowFrame(30, 30, (4, 4, 26, 26), radius=2, reach=4.5, peak=0.30))
    add("menu_separator", "菜单_分隔条_VadidadUZ_资源", MenuSeparator(), gif=True)
    add("menu_item_selected", "菜单_图片选中_VadidadUZ_资源",
        Plain(100, 26, GREEN_TINT, radius=2, border=(0xBF, 0xE4, 0xD4)))
    for checked, word in ((False, "未选"), (True, "已选")):
        for state, mood in ((1, "正常"), (2, "悬停"), (3, "按下")):
            stem = f"check_{'on' if checked else 'off'}_{('normal', 'hover', 'pressed')[state - 1]}"
            add(stem, f"选择框_{word}_{mood}_VadidadUZ_资源", CheckBox(checked, state))
    add("radio_off_normal", "单选框_未选_正常_VadidadUZ_资源", RadioBox(False, 1))
    add("radio_off_hover", "单选框_未选_悬停_VadidadUZ_资源", RadioBox(False, 2))
    add("radio_off_pressed", "单选框_未选_按下_VadidadUZ_资源", RadioBox(False, 3))
    add("radio_on_normal", "单选框_已选_正常_VadidadUZ_资源", RadioBox(True, 1))
    add("radio_on_pressed", "单选框_已选_按下_VadidadUZ_资源", RadioBox(True, 3))
    add("slider_h_track", "滑动块_横_滑槽_VadidadUZ_资源", Plain(40, 6, (0xDD, 0xDD, 0xDD), radius=3))
    add("slider_h_fill", "滑动块_横_滑槽进度_VadidadUZ_资源", Plain(40, 6, GREEN, radius=3))
    add("slider_thumb", "滑动块_滑块_VadidadUZ_资源", SliderThumb())
    add("slider_v_track", "滑动块_竖_滑槽_VadidadUZ_资源", Plain(6, 40, (0xDD, 0xDD, 0xDD), radius=3))
    add("slider_v_fill", "滑动块_竖_滑槽进度_VadidadUZ_资源", Plain(6, 40, GREEN, radius=3))
    add("nav_frame_square", "导航按钮_边框资源_直角_VadidadUZ_资源", NavFrame(0))
    add("nav_frame_rounded", "导航按钮_边框资源_圆角_VadidadUZ_资源", NavFrame(4))
    add("button_style_2", "按钮样式_2_VadidadUZ_资源", StyleStrip2())
    add("button_style_3", "按钮样式_3_VadidadUZ_资源", StyleStrip3())
    add("button_style_4", "按钮样式_4_VadidadUZ_资源", StyleStrip4())
    add("item_selected_1_3", "项目选中图片样式_1_3_VadidadUZ_资源", ItemSelectedStrip())
    add("progress_back_large", "动态进度条_前_大_VadidadUZ_资源", ProgressBack(40, 20, 6))
    add("progress_value_large", "动态进度条_后_大_VadidadUZ_资源", ProgressValue(40, 20, 6))
    add("radio_on_hover", "单选框_已选_悬停_VadidadUZ_资源", RadioBox(True, 2))
    add("scroll_boxes", "ScrollBoxes", ScrollBoxes())
    for state in (1, 2, 3):
        add(f"settings_{state}", f"设置_VadidadUZ_资源_{state}", CaptionButton(32, 28, state, GlyphSettings))
    return entries


# ------------------------------------------------------------ installer images


def InstallButton(state):
    """148 x 39, state 1 normal, 2 hover, 3 pressed, 4 disabled."""
    top, bottom, ink = {
        1: ((0x0C, 0xA9, 0x6D), (0x00, 0x93, 0x5C), WHITE),
        2: ((0x2A, 0xBB, 0x81), (0x12, 0xA6, 0x6B), WHITE),
        3: ((0x00, 0x82, 0x52), (0x00, 0x7A, 0x4C), (0xEE, 0xF8, 0xF3)),
        4: ((0xC6, 0xC6, 0xC6), (0xBA, 0xBA, 0xBA), WHITE),
    }[state]
    c = Canvas(148, 39)
    c.gradient_rect((0, 0, 148, 39), top, bottom, radius=5)
    if state in (1, 2):
        c.rect((5, 1, 143, 2), Rgba(WHITE, 60))
    # The pressed look sinks the label by a pixel.
    c.text("立即安装", 74, 19.5 + (1 if state == 3 else 0), 18, ink, spacing=2.5, weight=0.25)
    return c.finish()


def Emblem(size, tile=WHITE, ink=GREEN):
    """The product mark: a rounded tile holding three app squares and a turned one."""
    c = Canvas(size, size)
    k = size / 60
    c.rect((0, 0, size, size), tile, radius=14 * k)
    for x, y in ((13, 13), (13, 32), (32, 32)):
        c.rect((x * k, y * k, (x + 15) * k, (y + 15) * k), ink, radius=3.5 * k)
    cx, cy, r = 39.5 * k, 20.5 * k, 9.6 * k
    c.polygon([(cx, cy - r), (cx + r, cy), (cx, cy + r), (cx - r, cy)], ink)
    return c


def InstallLogo():
    width, height = 380, 77
    c = Canvas(width, height)
    name = "塔沃拉软件助手"
    name_size = 34
    emblem_size = 60
    gap = 16
    probe = ImageFont.truetype(FONT_FILE, name_size, index=0)
    name_width = sum(probe.getlength(ch) for ch in name) + 2 * (len(name) - 1)
    left = round((width - (emblem_size + gap + name_width)) / 2)
    emblem = Emblem(emblem_size)
    placed = Canvas(width, height)
    placed.paste(emblem, left, 8)
    c.shadow_of(placed, 2.0, 60, dy=1.5)
    c.paste(emblem, left, 8)
    text_x = left + emblem_size + gap + name_width / 2
    c.text(name, text_x, 28, name_size, WHITE, spacing=2, weight=0.35)
    c.text("软件下载 · 升级 · 卸载 一站搞定", text_x, 56.5, 13, Rgba(WHITE, 230), spacing=1.2)
    return c.finish()


def InstallerEntries():
    entries = []
    for state in (1, 2, 3, 4):
        entries.append((f"install_button_{state}", f"InstallButton{state}", InstallButton(state), state == 3))
    # Both boxes sit on the page's white options panel, where a GIF has to be flattened.
    entries.append(("select_1", "Select1", CheckBox(False, 1), True))
    entries.append(("select_2", "Select2", CheckBox(True, 1), True))
    entries.append(("progress_back", "ProgressBkg", ProgressBack(40, 20, 4), False))
    entries.append(("progress_fore", "progress_fore", ProgressValue(40, 20, 4), False))
    entries.append(("install_logo", "InstallLogo", InstallLogo(), False))
    return entries


# ---------------------------------------------------------- payload pictures
# Category glyphs are drawn on a 48 x 48 tile; `ink` is the glyph colour and
# `hole` the tile colour, used to cut shapes out of a filled glyph.


def IconStar(c, ink, hole):
    points = []
    for i in range(10):
        r = 11.5 if i % 2 == 0 else 4.9
        a = math.radians(-90 + i * 36)
        points.append((24 + r * math.cos(a), 25 + r * math.sin(a)))
    c.polygon(points, ink)


def IconGrid(c, ink, hole):
    for x, y in ((13, 13), (26, 13), (13, 26), (26, 26)):
        c.rect((x, y, x + 9, y + 9), ink, radius=2)


def IconUpgrade(c, ink, hole):
    c.ring(24, 24, 11.5, 2.3, ink)
    c.line([(24, 30), (24, 18.5)], 2.3, ink)
    c.line([(19, 23), (24, 18), (29, 23)], 2.3, ink)


def IconTrash(c, ink, hole):
    c.line([(14, 16), (34, 16)], 2.2, ink)
    c.line([(21, 15), (21, 12.5), (27, 12.5), (27, 15)], 1.8, ink)
    c.polygon([(16.5, 18.5), (31.5, 18.5), (30, 35.5), (18, 35.5)], ink)
    for x in (21.5, 26.5):
        c.line([(x, 22), (x, 32)], 1.6, hole)


def IconChat(c, ink, hole):
    c.rect((11, 13, 37, 31), ink, radius=5)
    c.polygon([(16, 29), (16, 37), (24, 30)], ink)
    for x in (18, 24, 30):
        c.circle(x, 22, 1.8, hole)


def IconGlobe(c, ink, hole):
    c.ring(24, 24, 11.5, 2.1, ink)
    c.line([(13, 24), (35, 24)], 1.7, ink, round_caps=False)
    c.line([(15.2, 18), (32.8, 18)], 1.5, ink, round_caps=False)
    c.line([(15.2, 30), (32.8, 30)], 1.5, ink, round_caps=False)
    c.ellipse_outline((18, 12.6, 30, 35.4), 1.7, ink)


def IconMusic(c, ink, hole):
    c.ellipse((12.5, 29, 21, 35.5), ink)
    c.ellipse((25.5, 26, 34, 32.5), ink)
    c.line([(20, 32), (20, 15.5)], 2.2, ink, round_caps=False)
    c.line([(33, 29), (33, 12.5)], 2.2, ink, round_caps=False)
    c.polygon([(18.9, 14.5), (34.1, 11.2), (34.1, 16.2), (18.9, 19.5)], ink)


def IconVideo(c, ink, hole):
    c.rect((11, 14, 37, 34), ink, radius=4)
    c.polygon([(21, 18.5), (21, 29.5), (30, 24)], hole)


def IconGamepad(c, ink, hole):
    c.rect((10, 17, 38, 33), ink, radius=8)
    c.line([(18, 21.5), (18, 28.5)], 2.2, hole, round_caps=False)
    c.line([(14.5, 25), (21.5, 25)], 2.2, hole, round_caps=False)
    c.circle(29, 23, 1.8, hole)
    c.circle(33, 27, 1.8, hole)


def IconPicture(c, ink, hole):
    c.rect((11, 13, 37, 35), ink, radius=3)
    c.polygon([(14, 32), (21, 23), (25.5, 28.5), (28.5, 25), (34, 32)], hole)
    c.circle(29.5, 18.5, 2.4, hole)


def IconShield(c, ink, hole):
    c.polygon([(24, 11), (34.5, 15), (34.2, 24), (31.5, 30.5), (24, 36.5), (16.5, 30.5), (13.8, 24), (13.5, 15)], ink)
    c.line([(18.8, 23.8), (22.6, 27.6), (29.4, 20.2)], 2.3, hole)


def IconDownload(c, ink, hole):
    c.line([(24, 11.5), (24, 28)], 2.6, ink)
    c.line([(17, 21.5), (24, 28.5), (31, 21.5)], 2.6, ink)
    c.line([(12.5, 30), (12.5, 35.5), (35.5, 35.5), (35.5, 30)], 2.6, ink)


def IconDocument(c, ink, hole):
    c.polygon([(14, 11), (28, 11), (34, 17), (34, 37), (14, 37)], ink)
    c.polygon([(28, 11), (28, 17), (34, 17)], hole)
    c.line([(27.5, 11.5), (27.5, 17.5), (33.5, 17.5)], 1.2, hole)
    for y, x1 in ((23, 30), (27.5, 30), (32, 25.5)):
        c.line([(18, y), (x1, y)], 1.7, hole)


def IconWrench(c, ink, hole):
    c.line([(15, 33), (27.5, 20.5)], 4.8, ink)
    c.circle(30.5, 17.5, 7.0, ink)
    c.circle(32.6, 15.4, 3.3, hole)
    c.line([(32.6, 15.4), (37.8, 10.2)], 6.6, hole, round_caps=False)


def IconKeyboard(c, ink, hole):
    c.rect((9, 15, 39, 33), ink, radius=3)
    for row, y in enumerate((18.5, 23)):
        for i in range(6):
            x = 12.5 + i * 4.2 + (1.2 if row else 0)
            c.rect((x, y, x + 2.6, y + 2.6), hole, radius=0.5)
    c.rect((17, 28, 31, 30.2), hole, radius=0.5)


def IconMail(c, ink, hole):
    c.rect((10, 14, 38, 34), ink, radius=3)
    c.line([(12.8, 17.5), (24, 26), (35.2, 17.5)], 2.0, hole)


def IconFolder(c, ink, hole):
    c.rect((10, 12.5, 22, 19), ink, radius=2)
    c.polygon([(18, 13.5), (22, 13.5), (25, 17), (18, 17)], ink)
    c.rect((10, 16, 38, 35), ink, radius=2.5)
    c.line([(10, 20.5), (38, 20.5)], 1.3, hole, round_caps=False)


def IconBook(c, ink, hole):
    c.polygon([(11, 14.5), (23, 17), (23, 36), (11, 33.5)], ink)
    c.polygon([(25, 17), (37, 14.5), (37, 33.5), (25, 36)], ink)


def IconCoin(c, ink, hole):
    c.ring(24, 24, 11.5, 2.3, ink)
    c.line([(19.5, 16.5), (24, 23)], 2.0, ink)
    c.line([(28.5, 16.5), (24, 23)], 2.0, ink)
    c.line([(24, 23), (24, 31.5)], 2.0, ink)
    c.line([(19.5, 24.5), (28.5, 24.5)], 1.7, ink, round_caps=False)
    c.line([(19.5, 28.2), (28.5, 28.2)], 1.7, ink, round_caps=False)


def IconPhone(c, ink, hole):
    c.rect((16.5, 10, 31.5, 38), ink, radius=3.2)
    c.rect((19, 13.5, 29, 31.5), hole, radius=1)
    c.circle(24, 34.8, 1.3, hole)


def IconWifi(c, ink, hole):
    for radius in (15.5, 10.5, 5.5):
        c.arc(24, 34, radius, 225, 315, 2.6, ink)
    c.circle(24, 33, 2.3, ink)


def IconPalette(c, ink, hole):
    c.ellipse((10.5, 12, 37.5, 36), ink)
    for x, y in ((17.5, 20.5), (23.5, 16.8), (30, 19.5)):
        c.circle(x, y, 2.3, hole)
    c.circle(28.5, 29, 3.2, hole)


def IconClock(c, ink, hole):
    c.ring(24, 24, 11.5, 2.3, ink)
    c.line([(24, 24), (24, 16.5)], 2.1, ink)
    c.line([(24, 24), (29.5, 27)], 2.1, ink)


def IconHeart(c, ink, hole):
    c.circle(18.6, 19.8, 6.3, ink)
    c.circle(29.4, 19.8, 6.3, ink)
    c.polygon([(12.6, 22), (24, 35), (35.4, 22), (24, 18)], ink)


def IconCode(c, ink, hole):
    c.line([(18.5, 16.5), (11.5, 24), (18.5, 31.5)], 2.4, ink)
    c.line([(29.5, 16.5), (36.5, 24), (29.5, 31.5)], 2.4, ink)
    c.line([(26.5, 14.5), (21.5, 33.5)], 2.2, ink)


def IconDownloading(c, ink, hole):
    c.ring(24, 24, 11.5, 2.3, ink)
    c.line([(24, 17), (24, 30)], 2.3, ink)
    c.line([(19, 25), (24, 30), (29, 25)], 2.3, ink)


def IconCompleted(c, ink, hole):
    c.ring(24, 24, 11.5, 2.3, ink)
    c.line([(18.6, 24.3), (22.4, 28.1), (29.6, 20.4)], 2.4, ink)


def CategoryIcon(glyph, highlighted):
    tile, ink = (GREEN, WHITE) if highlighted else ((0xF1, 0xF3, 0xF2), GREY)
    c = Canvas(48, 48)
    c.rect((2, 2, 46, 46), tile, radius=9)
    glyph(c, ink, tile)
    return c.finish()


PICTURE_FOLDERS = (
    ("Skin/ResPack/SoftClass/1", (IconStar, IconGrid, IconUpgrade, IconTrash)),
    ("Skin/ResPack/SoftClass/2", (IconChat, IconGlobe, IconMusic, IconVideo, IconGamepad, IconPicture, IconShield,
                                  IconDownload, IconDocument, IconWrench, IconKeyboard, IconMail, IconFolder, IconBook,
                                  IconCoin, IconPhone, IconWifi, IconPalette, IconClock, IconHeart, IconCode)),
    ("DownManager/Class", (IconDownloading, IconCompleted)),
)


# A folder's thumbnail cache: a tiny binary record per picture (name, CRC-32 of
# the file, size and a 4 x 4 colour preview) so the folder carries a cache file
# like a folder that has been viewed.
THUMBS_MAGIC = b"TVTC"


def ThumbsRecord(name, data, image):
    preview = OnMatte(image).resize((4, 4), Image.BOX).tobytes()
    encoded = name.encode("utf-16-le")
    return (struct.pack("<B", len(name)) + encoded
            + struct.pack("<IHH", zlib.crc32(data), image.width, image.height) + preview)


def ThumbsDb(records):
    body = b"".join(records)
    return THUMBS_MAGIC + struct.pack("<HHI", 1, len(records), zlib.crc32(body)) + body


def PayloadFiles():
    """Relative path -> bytes for every data file of the payload archive."""
    files = {}
    folder_records = []
    for folder, glyphs in PICTURE_FOLDERS:
        records = []
        for number, glyph in enumerate(glyphs, start=1):
            for variant in (1, 2):
                image = CategoryIcon(glyph, highlighted=variant == 2)
                data = PngBytes(image)
                name = f"{number} ({variant}).png"
                files[f"{folder}/{name}"] = data
                records.append(ThumbsRecord(name, data, image))
                if number == 1 and variant == 1 and folder.startswith("Skin/ResPack/SoftClass/"):
                    folder_records.append(ThumbsRecord(folder.rsplit("/", 1)[1], data, image))
        files[f"{folder}/Thumbs.db"] = ThumbsDb(records)
    files["Skin/ResPack/SoftClass/Thumbs.db"] = ThumbsDb(folder_records)
    main_ini = b"[main]\r\nClose=1\r\nDownMsg=" + "真".encode("gbk") + b"\r\n"
    Require(len(main_ini) == 29, f"Config/main.ini is {len(main_ini)} bytes, not 29")
    files["Config/main.ini"] = main_ini
    return files


# ------------------------------------------------- the installed program's pack


def ProductBackground():
    c = Canvas(120, 90)
    c.gradient_rect((0, 0, 120, 90), WHITE, (0xF3, 0xF7, 0xF5))
    c.rect((0, 0, 120, 32), GREEN)
    return c.finish()


def ProductTab():
    c = Canvas(80, 32)
    c.rect((0, 0, 80, 32), WHITE)
    c.rect((0, 29, 80, 32), GREEN)
    return c.finish()


def ProductDownloadButton(state):
    top, bottom = {1: (GREEN_LIGHT, GREEN), 2: ((0x2A, 0xBB, 0x81), GREEN_LIGHT), 3: (GREEN_DARK, GREEN_DARK)}[state]
    c = Canvas(64, 26)
    c.gradient_rect((0, 0, 64, 26), top, bottom, radius=3)
    c.text("下载", 32, 13 + (1 if state == 3 else 0), 13, WHITE, spacing=2, weight=0.2)
    return c.finish()


def ProductDefaultIcon():
    c = Canvas(32, 32)
    c.rect((1, 1, 31, 31), (0xE9, 0xEC, 0xEB), radius=6)
    c.polygon([(16, 7), (25, 11.5), (16, 16), (7, 11.5)], (0x9A, 0xA3, 0x9F))
    c.polygon([(7, 13.2), (15.2, 17.4), (15.2, 26), (7, 21.8)], (0x84, 0x8E, 0x8A))
    c.polygon([(16.8, 17.4), (25, 13.2), (25, 21.8), (16.8, 26)], (0x6E, 0x78, 0x74))
    return c.finish()


def ProductSkinEntries():
    entries = [
        ("main_background", "主界面_背景", ProductBackground(), False),
        ("main_emblem", "主界面_标志", Emblem(48, tile=GREEN, ink=WHITE).finish(), False),
        ("tab_selected", "标签_选中", ProductTab(), False),
    ]
    for state in (1, 2, 3):
        entries.append((f"download_button_{state}", f"按钮_下载_{state}", ProductDownloadButton(state), False))
    entries.append(("list_default_icon", "列表_默认图标", ProductDefaultIcon(), False))
    return entries


# --------------------------------------------------------------- program icon
ICON_SIZES = (16, 24, 32, 48, 256)


def IconImageBytes(image):
    """One image of an icon file: 32-bit BGRA rows bottom-up with an all-clear AND mask (the alpha decides), as
    every Windows version reads; the 256-pixel one as PNG, which Windows reads from Vista on and XP skips."""
    if image.width == 256:
        return PngBytes(image)
    width, height = image.size
    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = []
    pixels = image.load()
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for x in range(width):
            r, g, b, a = pixels[x, y]
            row += bytes((b, g, r, a))
        rows.append(bytes(row))
    mask_row = bytes(((width + 31) // 32) * 4)
    return header + b"".join(rows) + mask_row * height


def ProgramIcon():
    """The icon of the installer and of the product's programs: the product mark as the product's own page shows
    it (white on green), drawn afresh at each size."""
    images = [Emblem(size, tile=GREEN, ink=WHITE).finish() for size in ICON_SIZES]
    datas = [IconImageBytes(image) for image in images]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in zip(ICON_SIZES, datas):
        # A size of 256 is written as 0.
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(datas)


# ------------------------------------------------------------------- writing


class GenerationError(Exception):
    pass


def Require(condition, message):
    if not condition:
        raise GenerationError(message)


def WriteIfChanged(path, data):
    path.parent.mkdir(parents=True, exist_ok=True)
    if path.exists() and path.read_bytes() == data:
        return
    path.write_bytes(data)


def WritePack(folder, entries, expected_count):
    """Writes the images of one pack and its manifest (file, name, type per line, in pack order)."""
    Require(len(entries) == expected_count, f"{folder.name}: {len(entries)} entries, expected {expected_count}")
    lines = []
    seen = set()
    for index, (stem, name, image, gif) in enumerate(entries, start=1):
        Require(name not in seen, f"{folder.name}: duplicate name {name}")
        seen.add(name)
        # Names are stored in code page 936 by the pack tool.
        name.encode("gbk")
        kind = ".gif" if gif else ".png"
        data = GifBytes(image) if gif else PngBytes(image)
        if gif and name == "菜单_分隔条_VadidadUZ_资源":
            data = TransparentGifBytes(image)
        for separator in PACK_SEPARATORS:
            Require(separator not in data, f"{name}: image bytes contain a pack separator")
        file_name = f"{index:02d}_{stem}{kind}"
        WriteIfChanged(folder / file_name, data)
        lines.append(f"{file_name}\t{name}\t{kind}\n")
    WriteIfChanged(folder / "manifest.tsv", "".join(lines).encode("utf-8"))
    expected = {line.split("\t")[0] for line in lines} | {"manifest.tsv"}
    RequireOnly(folder, expected)


def RequireOnly(folder, expected):
    """Stale files would end up in a pack or in the payload archive, so they are an error."""
    present = {str(p.relative_to(folder)) for p in folder.rglob("*") if p.is_file()}
    extra = sorted(present - expected)
    Require(not extra, f"{folder}: unexpected files {extra}; remove them")


def CheckAgreement(path):
    text = path.read_bytes()
    Require(b"\r" not in text, "agreement.txt: lines must end with LF only")
    decoded = text.decode("utf-8")
    Require(decoded.endswith("\n"), "agreement.txt: last line must end with LF")
    Require(decoded.count("\n") == 60, f"agreement.txt: {decoded.count(chr(10))} lines, expected 60")
    try:
        decoded.encode("gbk")
    except UnicodeEncodeError as error:
        raise GenerationError(f"agreement.txt: not encodable in code page 936: {error}") from None


def Main():
    WritePack(RESOURCES / "skin", SkinEntries(), 60)
    WritePack(RESOURCES / "installer_images", InstallerEntries(), 9)
    WritePack(RESOURCES / "payload_skin", ProductSkinEntries(), 7)
    payload = PayloadFiles()
    for relative, data in sorted(payload.items()):
        WriteIfChanged(RESOURCES / "payload" / relative, data)
    RequireOnly(RESOURCES / "payload", set(payload))
    WriteIfChanged(RESOURCES / "icon" / "program.ico", ProgramIcon())
    RequireOnly(RESOURCES / "icon", {"program.ico"})
    CheckAgreement(RESOURCES / "agreement" / "agreement.txt")


if __name__ == "__main__":
    try:
        Main()
    except GenerationError as error:
        print(f"generate.py: {error}", file=sys.stderr)
        sys.exit(1)

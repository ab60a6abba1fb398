"""A terminal window's pixels as a player sees them: the cells of its grid,
the colour a cell's glyph is drawn in, how far two colours stand apart
(the contrast ratio of WCAG 2), and a screenshot kept as a PNG file."""
import collections
import math
import struct
import zlib

# A pixel this close to the background (the sum of the three channels'
# differences) is background: room for a terminal's rounding, not for ink.
NO_INK = 30


class Image:
    """A window's width, height and rows of pixels, 4 bytes a pixel (blue,
    green, red, unused), as WindowImage.read returns them."""

    def __init__(self, width, height, rows):
        self.width, self.height, self.rows = width, height, rows

    def pixel(self, x, y):
        blue, green, red = self.rows[y][x * 4 : x * 4 + 3]
        return red, green, blue

    def background(self):
        """The colour most of the window shows."""
        counts = collections.Counter()
        for y in range(0, self.height, 2):
            row = self.rows[y]
            counts.update(row[x : x + 3] for x in range(0, self.width * 4, 8))
        blue, green, red = counts.most_common(1)[0][0]
        return red, green, blue

    def save(self, path):
        """Writes the image as an 8-bit RGB PNG file."""
        raw = b"".join(b"\0" + bytes(channel for x in range(self.width)
                                     for channel in self.pixel(x, y))
                       for y in range(self.height))

        def chunk(kind, body):
            return (struct.pack(">I", len(body)) + kind + body +
                    struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
        with open(path, "wb") as file:
            file.write(b"\x89PNG\r\n\x1a\n" +
                       chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2,
                                                  0, 0, 0)) +
                       chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


class Grid:
    """Where each cell of a terminal's COLUMNS by LINES grid lies in its
    window: the window is the grid and a margin around it, the same on
    opposite sides but for a pixel's rounding."""

    def __init__(self, image, columns, lines):
        self.width, self.height = image.width // columns, image.height // lines
        self.left = (image.width - self.width * columns) // 2
        self.top = (image.height - self.height * lines) // 2

    def cell(self, image, line, column):
        """The pixels of a cell's middle: a fifth of its width is left out on
        each side, where a slightly misjudged margin would take in a
        neighbour's ink."""
        skip = self.width // 5
        x0 = self.left + column * self.width
        y0 = self.top + line * self.height
        return [image.pixel(x, y) for y in range(y0, y0 + self.height)
                for x in range(x0 + skip, x0 + self.width - skip)]


def apart(a, b):
    return sum(abs(x - y) for x, y in zip(a, b))


def ink(pixels, background):
    """The colour a cell's glyph is drawn in: the commonest of the pixels
    that stand out most from the background (within a renderer's
    rounding), which are the glyph's own colour where its edges blend
    into the background. None for a blank cell."""
    far = max(apart(pixel, background) for pixel in pixels)
    if far <= NO_INK:
        return None
    strong = [pixel for pixel in pixels if apart(pixel, background) >= far - 8]
    return collections.Counter(strong).most_common(1)[0][0]


def off_line(pixels, background, colour):
    """How far the pixel furthest from the line between the background and
    `colour` lies from it: 0 where every pixel is one of their blends, as
    the edges of a glyph drawn in `colour` are."""
    axis = [c - b for c, b in zip(colour, background)]
    length = sum(a * a for a in axis) or 1
    worst = 0.0
    for pixel in pixels:
        offset = [p - b for p, b in zip(pixel, background)]
        along = max(0.0, min(1.0, sum(o * a for o, a in zip(offset, axis)) / length))
        worst = max(worst, math.dist(offset, [along * a for a in axis]))
    return worst


def luminance(colour):
    """Relative luminance, as WCAG 2 defines it for sRGB."""
    def linear(channel):
        value = channel / 255
        return value / 12.92 if value <= 0.04045 else ((value + 0.055) / 1.055) ** 2.4
    red, green, blue = (linear(channel) for channel in colour)
    return 0.2126 * red + 0.7152 * green + 0.0722 * blue


def contrast(a, b):
    """WCAG 2's contrast ratio, from 1 (the same) to 21 (black on white)."""
    light, dark = sorted((luminance(a), luminance(b)), reverse=True)
    return (light + 0.05) / (dark + 0.05)


def hex_colour(colour):
    return "#" + "".join(f"{channel:02x}" for channel in colour)

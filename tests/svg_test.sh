#!/usr/bin/env bash
# Checks animated SVGs of play (scripts/record-play makes them): each is
# small, is well-formed XML, holds the first frame and the won game's last
# one, draws the game's looks (walls bold magenta, dots bold red, "@" bold
# in the text's own colour), and shows in a browser: headless Chromium's
# screenshot of it has the terminal's dark background with the maze drawn
# on it, magenta walls and red dots among its glyphs.
#   tests/svg_test.sh SVG...     (needs chromium and python3)
set -uo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAILED: $*"; failed=1; }

for svg in "$@"; do
    echo "== $svg"
    size=$(stat -c %s "$svg") || { fail "$svg: missing"; continue; }
    ((size < 512 * 1024)) || fail "$svg: $size bytes, over 512 KiB"
    python3 -c 'import sys, xml.dom.minidom; xml.dom.minidom.parse(sys.argv[1])' "$svg" ||
        fail "$svg: not well-formed XML"
    for words in "Scor: 0" "Scor: 500" "Apasa orice tasta..."; do
        grep -qF -- "$words" "$svg" || fail "$svg: no frame shows '$words'"
    done
    # termtosvg names a glyph's colour by its number (it draws bold magenta
    # and bold red as bright, 13 and 9) and marks bold by its weight.
    while IFS='|' read -r what pattern; do
        grep -qE -- "$pattern" "$svg" || fail "$svg: no $what"
    done <<'LOOKS'
walls in bold magenta|font-weight="bold" class="color(5|13)">#+<
dots in bold red|font-weight="bold" class="color(1|9)">\.+<
"@" in bold, in the text's colour|font-weight="bold" class="foreground">@<
LOOKS

    rm -rf "$work/profile" "$work/shot.png"
    # A window of the picture's own size: Chromium centres an SVG that has a
    # width and no height in a taller window, rather than at its top.
    size=$(grep -m1 -oE 'viewBox="0 0 [0-9]+ [0-9]+"' "$svg" | tr -dc '0-9 ' |
        awk '{print $3 "," $4}')
    timeout 120 chromium --headless --no-sandbox --disable-gpu --disable-background-networking \
        --disable-component-update --disable-sync --no-first-run --user-data-dir="$work/profile" \
        --window-size="${size:-400,400}" --screenshot="$work/shot.png" "file://$(realpath "$svg")" \
        >"$work/chromium.log" 2>&1
    [[ -s $work/shot.png ]] || { cat "$work/chromium.log"; fail "$svg: Chromium made no screenshot"; continue; }
    # Shares of dark and of light pixels in the picture's own box (the SVG's
    # width and height, at the top left): a page that failed to show the
    # SVG is all white, or all one colour. And of bright magenta and of
    # bright red pixels in the terminal's screen (the inner svg#screen's
    # box, without a window frame's buttons): a picture in the text's one
    # colour has neither.
    python3 - "$work/shot.png" "$svg" <<'PY' || fail "$svg: the screenshot shows no maze in colour"
import re, struct, sys, zlib

def pixels(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour in (2, 6) and interlace == 0, (depth, colour, interlace)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    step = 3 if colour == 2 else 4
    raw, stride, rows, previous = zlib.decompress(idat), width * step, [], bytearray(width * step)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - step] if i >= step else 0
            up, corner = previous[i], previous[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append([tuple(line[x * step:x * step + 3]) for x in range(width)])
        previous = line
    return rows

rows = pixels(sys.argv[1])
svg = open(sys.argv[2]).read()
box = re.search(r'viewBox="0 0 (\d+) (\d+)"', svg)
width, height = int(box.group(1)), int(box.group(2))
box = [p for row in rows[:height] for p in row[:width]]
dark = sum(1 for p in box if sum(p) < 3 * 80) / len(box)
light = sum(1 for p in box if sum(p) > 3 * 150) / len(box)

screen = re.search(r'<svg id="screen"([^>]*)>', svg).group(1)


def place(name):
    found = re.search(rf' {name}="(\d+)"', screen)
    return int(found.group(1)) if found else 0


left, top = place("x"), place("y")
text = [p for row in rows[top:top + place("height")] for p in row[left:left + place("width")]]
# Bright magenta and bright red, as bold ones are drawn where bold is
# bright: a theme's dim purple or pink is neither.
magenta = sum(1 for r, g, b in text if r > 200 and b > 200 and g < 110) / len(text)
red = sum(1 for r, g, b in text if r > 200 and g < 110 and b < 110) / len(text)
print(f"screenshot: {width}x{height} box, {dark:.0%} dark, {light:.1%} light; its screen "
      f"{magenta:.2%} bright magenta, {red:.2%} bright red")
sys.exit(0 if dark > 0.5 and 0.02 < light < 0.4 and magenta > 0.01 and red > 0.001 else 1)
PY
done
((failed)) || echo "all passed"
exit "$failed"

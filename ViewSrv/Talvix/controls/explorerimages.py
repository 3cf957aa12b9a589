#!/usr/bin/env python3
"""Writes explorerimagesbitmap.cpp: bitmap 137, the images of the symbol explorer's tree.

Six 16 x 16 images side by side, as a device-independent bitmap of 4 bits per pixel
(BITMAPINFOHEADER, 16 palette entries, rows bottom-up), on white (the image list's mask
colour, taken from the first pixel), each outlined in black: 0 a page with lines of text
(source files), 1 a blue diamond (functions), 2 a yellow block of three rows (sections),
3 three red dots (breakpoints), 4 a red dot (an enabled breakpoint), 5 a red ring (a
disabled breakpoint).

Run: python3 explorerimages.py > explorerimagesbitmap.cpp
"""
import struct

WIDTH, HEIGHT = 6 * 16, 16
palette = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
           (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
           (255, 0, 255), (0, 255, 255), (255, 255, 255)]
BLACK, GREY, RED, YELLOW, BLUE, WHITE = 0, 8, 9, 11, 12, 15


def dot(x, y, cx, cy, radius):
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius


def inside(image, x, y):
    """Whether (x, y), y from the top, lies inside the image's shape."""
    if image == 0:
        return 3 <= x <= 12 and 1 <= y <= 14 and not (x >= 10 and y <= 3 and x - 9 > y)
    if image == 1:
        return abs(x - 7.5) + abs(y - 7.5) <= 6.5
    if image == 2:
        return 2 <= x <= 13 and 3 <= y <= 12
    if image == 3:
        return dot(x, y, 4, 4.5, 3) or dot(x, y, 11, 4.5, 3) or dot(x, y, 7.5, 11, 3)
    return dot(x, y, 7.5, 7.5, 5.5)


def fill(image, x, y):
    """The colour inside the shape, away from its edge."""
    if image == 0:
        return GREY if y in (5, 8, 11) and 5 <= x <= 10 else WHITE
    if image == 2:
        return BLACK if y in (6, 9) else YELLOW
    if image == 5:
        return WHITE if dot(x, y, 7.5, 7.5, 3) else RED
    return {1: BLUE, 3: RED, 4: RED}[image]


def pixel(x, y):
    image, x = divmod(x, 16)
    if not inside(image, x, y):
        return WHITE
    edge = any(not inside(image, x + dx, y + dy) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
    return BLACK if edge else fill(image, x, y)


rows = []
for y in reversed(range(HEIGHT)):
    row = bytearray()
    for x in range(0, WIDTH, 2):
        row.append(pixel(x, y) << 4 | pixel(x + 1, y))
    rows.append(bytes(row))
bits = b''.join(rows)
header = struct.pack('<IiiHHIIiiII', 40, WIDTH, HEIGHT, 1, 4, 0, len(bits), 0, 0, 16, 0)
colours = b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in palette)
data = header + colours + bits

print('// Bitmap 137 of Talvix, the symbol explorer\'s images, written by explorerimages.py; do not edit.')
print('#include "explorerimagesbitmap.h"')
print()
assert len(data) == 872, 'explorerimagesbitmap.h gives the size'
print('const unsigned char g_ExplorerImagesBitmap[872] = {')
for i in range(0, len(data), 16):
    print('    ' + ', '.join('0x%02X' % b for b in data[i:i + 16]) + ',')
print('};')

#!/usr/bin/env python3
"""Writes the Brix bench's test pictures into Runtime/, where the bench reads them.

brix_rgb_16x8.bmp   16 x 8, 24-bit RGB: red across, green down, blue a checker.
brix_gray_12x6.bmp  12 x 6, 8-bit with a gray palette (entry i is gray level i),
                    so it loads as a gray picture.

Both are small so that a packet is a few dozen words, and their rows, fields
and video objects are whole 32-bit words. Every pixel differs from its
neighbours, so a word moved or lost on the way shows in the rebuilt pictures.
"""
import os
import struct

RUNTIME = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Runtime")


def bmp(width, height, bpp, rows, palette=b""):
    """An uncompressed bottom-up BMP; rows are given top-down as bytes."""
    stride = (width * bpp + 31) // 32 * 4
    pixels = b"".join(r.ljust(stride, b"\0") for r in reversed(rows))
    offset = 14 + 40 + len(palette)
    colours = len(palette) // 4
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bpp, 0, len(pixels), 2835, 2835, colours, 0)
    return header + info + palette + pixels


def rgb_16x8():
    rows = []
    for y in range(8):
        row = b""
        for x in range(16):
            r, g, b = x * 16 + 8, y * 32 + 16, 0xC0 if (x + y) % 2 else 0x30
            row += bytes((b, g, r))  # BMP stores blue, green, red
        rows.append(row)
    return bmp(16, 8, 24, rows)


def gray_12x6():
    palette = b"".join(bytes((i, i, i, 0)) for i in range(256))
    rows = [bytes((y * 40 + x * 3 + 1) % 256 for x in range(12)) for y in range(6)]
    return bmp(12, 6, 8, rows, palette)


if __name__ == "__main__":
    for name, data in (("brix_rgb_16x8.bmp", rgb_16x8()), ("brix_gray_12x6.bmp", gray_12x6())):
        with open(os.path.join(RUNTIME, name), "wb") as f:
            f.write(data)

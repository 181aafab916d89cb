"""Reads 8-bit RGB/RGBA PNGs (stdlib zlib) and compares two pictures of the same size."""

import struct
import zlib


def read_png(data):
    """(width, height, rows of RGB bytes) of a non-interlaced 8-bit RGB or RGBA PNG."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, header = 8, [], None
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
    if not header:
        raise ValueError("no IHDR")
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError("only 8-bit RGB(A), non-interlaced PNGs (depth %d colour %d)" %
                         (depth, colour))
    bpp = 3 if colour == 2 else 4
    raw = zlib.decompress(b"".join(idat))
    stride = width * bpp
    if len(raw) != height * (stride + 1):
        raise ValueError("PNG data of the wrong size")
    rows, prev = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        _unfilter(kind, row, prev, bpp)
        rows.append(bytes(row) if bpp == 3 else bytes(
            b for i in range(0, stride, 4) for b in row[i:i + 3]))
        prev = row
    return width, height, rows


def _unfilter(kind, row, prev, bpp):
    n = len(row)
    if kind == 0:
        return
    if kind == 1:
        for i in range(bpp, n):
            row[i] = (row[i] + row[i - bpp]) & 255
    elif kind == 2:
        for i in range(n):
            row[i] = (row[i] + prev[i]) & 255
    elif kind == 3:
        for i in range(n):
            left = row[i - bpp] if i >= bpp else 0
            row[i] = (row[i] + ((left + prev[i]) >> 1)) & 255
    elif kind == 4:
        for i in range(n):
            a = row[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
            row[i] = (row[i] + pred) & 255
    else:
        raise ValueError("bad PNG filter %d" % kind)


def distinct_colours(png):
    """How many distinct RGB colours a picture has (a blank one has one or two)."""
    _, _, rows = png
    seen = set()
    for row in rows:
        for i in range(0, len(row), 3):
            seen.add(row[i:i + 3])
            if len(seen) > 64:
                return len(seen)
    return len(seen)


def compare(a, b, off=32):
    """(mean absolute difference per channel in 0..255, fraction of pixels whose largest
    channel difference is over `off`) of two pictures of one size."""
    wa, ha, ra = a
    wb, hb, rb = b
    if (wa, ha) != (wb, hb):
        raise ValueError("sizes differ: %dx%d and %dx%d" % (wa, ha, wb, hb))
    total, far = 0, 0
    for x, y in zip(ra, rb):
        for i in range(0, len(x), 3):
            d0, d1, d2 = abs(x[i] - y[i]), abs(x[i + 1] - y[i + 1]), abs(x[i + 2] - y[i + 2])
            total += d0 + d1 + d2
            if max(d0, d1, d2) > off:
                far += 1
    pixels = wa * ha
    return total / (3.0 * pixels), far / float(pixels)

"""PNG pictures for the web tests without outside libraries: reading 8-bit RGB and RGBA files,
writing RGB ones, the peak signal-to-noise ratio of two pictures, and pairs side by side."""

import math
import struct
import zlib


class Picture:
    """width x height pixels, 3 bytes each (red, green, blue), top row first."""

    def __init__(self, width, height, rgb):
        self.width = width
        self.height = height
        self.rgb = rgb

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return self.rgb[i], self.rgb[i + 1], self.rgb[i + 2]


def _unfilter(kind, line, previous, step):
    out = bytearray(line)
    if kind == 1:
        for i in range(step, len(out)):
            out[i] = (out[i] + out[i - step]) & 255
    elif kind == 2:
        for i in range(len(out)):
            out[i] = (out[i] + previous[i]) & 255
    elif kind == 3:
        for i in range(len(out)):
            left = out[i - step] if i >= step else 0
            out[i] = (out[i] + ((left + previous[i]) >> 1)) & 255
    elif kind == 4:
        for i in range(len(out)):
            a = out[i - step] if i >= step else 0
            b = previous[i]
            c = previous[i - step] if i >= step else 0
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            predictor = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
            out[i] = (out[i] + predictor) & 255
    elif kind != 0:
        raise ValueError(f"PNG filter {kind} is not one of 0 to 4")
    return out


def decode_png(data):
    """A Picture from the bytes of an 8-bit, non-interlaced RGB or RGBA PNG file."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    at, idat, header = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at : at + 8])
        body = data[at + 8 : at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        raise ValueError(f"PNG of depth {depth}, colour type {colour}, interlace {interlace} is not read here")
    step = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * step
    rgb = bytearray(width * height * 3)
    previous = bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        line = _unfilter(raw[start], raw[start + 1 : start + 1 + stride], previous, step)
        previous = line
        if step == 3:
            rgb[y * width * 3 : (y + 1) * width * 3] = line
        else:
            row = rgb[y * width * 3 : (y + 1) * width * 3]
            row[0::3], row[1::3], row[2::3] = line[0::4], line[1::4], line[2::4]
            rgb[y * width * 3 : (y + 1) * width * 3] = row
    return Picture(width, height, bytes(rgb))


def read_png(path):
    with open(path, "rb") as f:
        return decode_png(f.read())


def write_png(path, picture):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    stride = picture.width * 3
    raw = b"".join(b"\0" + picture.rgb[y * stride : (y + 1) * stride] for y in range(picture.height))
    header = struct.pack(">IIBBBBB", picture.width, picture.height, 8, 2, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def psnr(a, b):
    """Peak signal-to-noise ratio in dB over all channels (infinity for equal pictures)."""
    if (a.width, a.height) != (b.width, b.height):
        raise ValueError(f"{a.width}x{a.height} against {b.width}x{b.height}")
    squares = sum((x - y) * (x - y) for x, y in zip(a.rgb, b.rgb))
    if squares == 0:
        return math.inf
    return 10 * math.log10(255 * 255 * len(a.rgb) / squares)


def crop(picture, x, y, width, height):
    """The width x height part of picture whose top left pixel is (x, y)."""
    rgb = bytearray()
    for row in range(y, y + height):
        start = (row * picture.width + x) * 3
        rgb += picture.rgb[start:start + width * 3]
    return Picture(width, height, bytes(rgb))


def corners(picture, width, height):
    """The four corners of picture, width x height each: top left, top right, bottom left, bottom right."""
    right, bottom = picture.width - width, picture.height - height
    return [crop(picture, x, y, width, height) for x, y in ((0, 0), (right, 0), (0, bottom), (right, bottom))]


def side_by_side(left, right, gap=8):
    """left and right next to each other on black, gap pixels apart."""
    width = left.width + gap + right.width
    height = max(left.height, right.height)
    rgb = bytearray(width * height * 3)
    for y in range(height):
        for picture, x0 in ((left, 0), (right, left.width + gap)):
            if y < picture.height:
                row = picture.rgb[y * picture.width * 3 : (y + 1) * picture.width * 3]
                rgb[(y * width + x0) * 3 : (y * width + x0) * 3 + len(row)] = row
    return Picture(width, height, bytes(rgb))

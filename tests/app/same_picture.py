# Whether two PNG pictures hold the same pixels: exit 0 when they do, 1 (with
# the count of pixels that differ) when not. The pictures are 8-bit RGB or
# RGBA, as rsvg-convert writes them; the pixels are compared only when the
# encoded rows differ.
# Usage: python3 same_picture.py <picture> <picture>
import struct
import sys
import zlib


def rows(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + " is no PNG picture")
    at, size, encoded = 8, None, b""
    while at + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour not in (2, 6):
                raise ValueError(path + ": not 8-bit RGB or RGBA")
            size = (width, height, 3 if colour == 2 else 4)
        elif kind == b"IDAT":
            encoded += body
    if size is None:
        raise ValueError(path + " has no header")
    return size, zlib.decompress(encoded)


def pixels(size, raw):
    width, height, step = size
    stride = width * step
    out, previous, at = bytearray(), bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for x in range(stride):
            left = line[x - step] if x >= step else 0
            up = previous[x]
            corner = previous[x - step] if x >= step else 0
            if kind == 1:
                line[x] = (line[x] + left) & 255
            elif kind == 2:
                line[x] = (line[x] + up) & 255
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 255
            elif kind == 4:
                guess = left + up - corner
                near = min((abs(guess - left), 0, left), (abs(guess - up), 1, up), (abs(guess - corner), 2, corner))
                line[x] = (line[x] + near[2]) & 255
        out += line
        previous = line
    return bytes(out)


def main(first, second):
    (size_a, raw_a), (size_b, raw_b) = rows(first), rows(second)
    if size_a != size_b:
        print("%s is %dx%d, %s %dx%d" % (first, size_a[0], size_a[1], second, size_b[0], size_b[1]))
        return 1
    if raw_a == raw_b:
        return 0
    a, b = pixels(size_a, raw_a), pixels(size_b, raw_b)
    step = size_a[2]
    differ = sum(1 for p in range(0, len(a), step) if a[p:p + step] != b[p:p + step])
    if differ:
        print("%d of %d pixels differ" % (differ, size_a[0] * size_a[1]))
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))

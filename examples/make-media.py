#!/usr/bin/env python3
"""Regenerates the binary files of the sample board: ZIP archives that hold a
FILE_ID.DIZ (made with Info-ZIP zip) and small GIF, PNG and JPG pictures whose
headers carry the sizes and colours the description reader expects.

Run from anywhere: python3 examples/make-media.py [path of the shared DIZ texts]
The results are committed; the script only has to run again when they change.
Member dates are fixed and the archives are built in UTC, so every run gives
the same bytes."""
import os
import struct
import subprocess
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
BOARD = os.path.join(HERE, "board")
DIZ_DIR = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "..", "shared", "data", "diz")


def dos_text(s):
    return s.replace("\r\n", "\n").replace("\n", "\r\n").encode("cp437")


OWN_DIZ = {
    "DUVDOS10": "DUV 1.0 - the FILES.BBS editor\nfor ProBoard file areas.\nTag, copy, hurl, adopt, sort,\nAllFiles and NewFiles lists.\n",
    "QEDIT": "@X0EQEdit 3.0@X07 - a fast text\neditor for DOS. |cPipe |wcodes too.\n\n\n",
    "ARCSHELL": "\x1b[1;33mArcShell\x1b[0m multi-archiver shell\n- Visit our BBS! -\nZIP, ARJ, LHA and RAR in one menu\n",
    "NEWFILE": "New upload by a user.\nNo further information.\n",
}

# archive path below the board -> (DIZ source, member date)
ZIPS = {
    "FILES/UTILS/DUVDOS10.ZIP": ("DUVDOS10", "199707291200"),
    "FILES/UTILS/UNIVBE51.ZIP": ("univbe.DIZ", "199605011000"),
    "FILES/UTILS/PB220D.ZIP": ("proboard220d.DIZ", "200003020220"),
    "FILES/UTILS/QEDIT.ZIP": ("QEDIT", "199411110900"),
    "FILES/UTILS/ARCSHELL.ZIP": ("ARCSHELL", "199512241800"),
    "CDROM/GAMES/GALACTIX.ZIP": ("galactix.DIZ", "199602010800"),
    "CDROM/GAMES/SYNDICAT.ZIP": ("syndicate.DIZ", "199308301200"),
    "FILES/SOUND/FT2.ZIP": ("ft2.DIZ", "199511201500"),
    "FILES/SOUND/MPXPLAY.ZIP": ("mpxplay.DIZ", "199904011100"),
    "FILES/UPLOADS/newfile.zip": ("NEWFILE", "200101011200"),
}


def make_zip(rel, diz, stamp):
    target = os.path.join(BOARD, rel)
    os.makedirs(os.path.dirname(target), exist_ok=True)
    if os.path.exists(target):
        os.remove(target)
    data = dos_text(OWN_DIZ[diz]) if diz in OWN_DIZ else open(os.path.join(DIZ_DIR, diz), "rb").read()
    base = os.path.splitext(os.path.basename(rel))[0].upper()
    with tempfile.TemporaryDirectory() as tmp:
        with open(os.path.join(tmp, "FILE_ID.DIZ"), "wb") as f:
            f.write(data)
        with open(os.path.join(tmp, base + ".DOC"), "wb") as f:
            f.write(dos_text("%s\n\nSample archive of the DUV sample board.\n" % base) * 4)
        env = dict(os.environ, TZ="UTC")
        for name in ("FILE_ID.DIZ", base + ".DOC"):
            subprocess.run(["touch", "-t", stamp, name], cwd=tmp, env=env, check=True)
        subprocess.run(["zip", "-q", "-X", "-9", target, "FILE_ID.DIZ", base + ".DOC"],
                       cwd=tmp, env=env, check=True)


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png(width, height, colour_type, depth, pixel):
    raw = b"".join(b"\0" + bytes(pixel(x, y) for x in range(width)) if colour_type == 3
                   else b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width))
                   for y in range(height))
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, 0))
    out += chunk(b"tEXt", b"Comment\0DUV sample board")  # a chunk before the image data
    if colour_type == 3:
        out += chunk(b"PLTE", bytes((i, 255 - i, (i * 7) & 255)[k] for i in range(256) for k in range(3)))
    return out + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def gif(width, height, bits):
    colours = 1 << bits
    out = b"GIF89a" + struct.pack("<HHBBB", width, height, 0x80 | (bits - 1) << 4 | (bits - 1), 0, 0)
    out += bytes((i * 255 // (colours - 1), (i * 40) & 255, 255 - i * 255 // (colours - 1))[k]
                 for i in range(colours) for k in range(3))
    out += b"\x2c" + struct.pack("<HHHHB", 0, 0, width, height, 0)
    # LZW without compression: a clear code before every run of literals keeps
    # the code width at min_size + 1 bits.
    min_size = max(2, bits)
    clear, end, width_bits = 1 << min_size, (1 << min_size) + 1, min_size + 1
    codes, run = [clear], 0
    for y in range(height):
        for x in range(width):
            if run == (1 << min_size) - 2:
                codes.append(clear)
                run = 0
            codes.append((x // 4 + y // 4) % colours)
            run += 1
    codes.append(end)
    acc = nbits = 0
    stream = bytearray()
    for c in codes:
        acc |= c << nbits
        nbits += width_bits
        while nbits >= 8:
            stream.append(acc & 255)
            acc >>= 8
            nbits -= 8
    if nbits:
        stream.append(acc & 255)
    out += bytes([min_size])
    for i in range(0, len(stream), 255):
        block = stream[i:i + 255]
        out += bytes([len(block)]) + bytes(block)
    return out + b"\0\x3b"


def jpeg(width, height, components):
    """Baseline JPEG of one flat colour: every block is a zero DC difference and
    an end of block, coded by two one-symbol Huffman tables."""
    def seg(marker, data):
        return struct.pack(">HH", marker, len(data) + 2) + data
    out = b"\xff\xd8" + seg(0xFFE0, b"JFIF\0\x01\x01\0\0\x01\0\x01\0\0")
    out += seg(0xFFFE, b"DUV sample board")  # a segment before the frame header
    out += seg(0xFFDB, b"\0" + bytes([1] * 64))
    comps = b"".join(bytes([i + 1, 0x11, 0]) for i in range(components))
    out += seg(0xFFC0, struct.pack(">BHHB", 8, height, width, components) + comps)
    one_symbol = bytes([1] + [0] * 15) + b"\0"
    out += seg(0xFFC4, b"\x00" + one_symbol + b"\x10" + one_symbol)
    out += seg(0xFFDA, bytes([components]) + b"".join(bytes([i + 1, 0x00]) for i in range(components)) + b"\0\x3f\0")
    blocks = ((width + 7) // 8) * ((height + 7) // 8) * components
    bits = "00" * blocks
    bits += "1" * (-len(bits) % 8)
    data = bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))
    return out + data.replace(b"\xff", b"\xff\x00") + b"\xff\xd9"


PICTURES = {
    "FILES/PICS/SUNSET.GIF": gif(40, 30, 4),
    "FILES/PICS/TINY.GIF": gif(8, 8, 1),
    "FILES/PICS/LOGO.PNG": png(48, 32, 2, 8, lambda x, y: (x * 5, y * 8, 128)),
    "FILES/PICS/PALETTE.PNG": png(16, 16, 3, 8, lambda x, y: y * 16 + x),
    "FILES/PICS/GREYCAT.JPG": jpeg(24, 12, 1),
    "FILES/PICS/PHOTO.JPG": jpeg(64, 48, 3),
}


def main():
    for rel, (diz, stamp) in ZIPS.items():
        make_zip(rel, diz, stamp)
    for rel, data in PICTURES.items():
        path = os.path.join(BOARD, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
    for rel in list(ZIPS) + list(PICTURES):
        print("%8d %s" % (os.path.getsize(os.path.join(BOARD, rel)), rel))


if __name__ == "__main__":
    main()

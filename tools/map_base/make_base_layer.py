#!/usr/bin/env python3
"""Writes the map's packaged base layer (land mask, coastlines, national borders) from GSHHG.

Needs GMT with the high-resolution GSHHG data (Debian: gmt, gmt-gshhg-high). Run once from the source tree:
    tools/map_base/make_base_layer.py resources/assets/Map/base_layer.bytes
The build and the tests read only the written file.

Format (little-endian):
    "VMBL" u32 version=1
    f64 west, south, east, north (degrees)
    u32 columns, rows                        land mask, rows from north to south
    per row: varint run count, then run lengths (varint) alternating sea, land, sea...
    u32 line set count; per set: u8 kind (1 coastline, 2 border), u32 line count,
        per line: varint point count, then zigzag varint deltas of lng and lat in 1e-5 degrees
"""
import struct
import subprocess
import sys
import tempfile
import os

WEST, SOUTH, EAST, NORTH = 122.0, 32.0, 134.0, 40.0
MASK_STEP = "15s"
TOLERANCE = 0.0002  # degrees, about 20 m: finer than a pixel up to zoom 15
QUANT = 1e5


def run(args, **kw):
    return subprocess.run(args, check=True, capture_output=True, **kw).stdout


def varint(n):
    out = bytearray()
    while True:
        b = n & 0x7F
        n >>= 7
        if n:
            out.append(b | 0x80)
        else:
            out.append(b)
            return bytes(out)


def zigzag(n):
    return (n << 1) ^ (n >> 63)


def segments(text):
    lines, cur = [], []
    for row in text.decode().splitlines():
        if row.startswith(">"):
            if len(cur) > 1:
                lines.append(cur)
            cur = []
            continue
        parts = row.split()
        if len(parts) >= 2:
            cur.append((float(parts[0]), float(parts[1])))
    if len(cur) > 1:
        lines.append(cur)
    return lines


def join(lines):
    """Chains bin pieces that meet end to start, so that lines are long and simplify well."""
    key = lambda p: (round(p[0] * QUANT), round(p[1] * QUANT))
    by_start = {}
    for i, l in enumerate(lines):
        by_start.setdefault(key(l[0]), []).append(i)
    used = [False] * len(lines)
    out = []
    for i in range(len(lines)):
        if used[i]:
            continue
        used[i] = True
        chain = list(lines[i])
        while True:
            nxt = [j for j in by_start.get(key(chain[-1]), []) if not used[j]]
            if not nxt:
                break
            used[nxt[0]] = True
            chain.extend(lines[nxt[0]][1:])
        out.append(chain)
    return out


def simplify(points, tol):
    if len(points) < 3:
        return points
    keep = [False] * len(points)
    keep[0] = keep[-1] = True
    stack = [(0, len(points) - 1)]
    while stack:
        a, b = stack.pop()
        ax, ay = points[a]
        bx, by = points[b]
        dx, dy = bx - ax, by - ay
        norm = (dx * dx + dy * dy) ** 0.5
        best, at = -1.0, -1
        for i in range(a + 1, b):
            px, py = points[i]
            if norm == 0:
                d = ((px - ax) ** 2 + (py - ay) ** 2) ** 0.5
            else:
                d = abs(dy * (px - ax) - dx * (py - ay)) / norm
            if d > best:
                best, at = d, i
        if best > tol:
            keep[at] = True
            stack.append((a, at))
            stack.append((at, b))
    return [p for p, k in zip(points, keep) if k]


def encode_lines(kind, lines):
    out = bytearray(struct.pack("<BI", kind, len(lines)))
    for l in lines:
        out += varint(len(l))
        px = py = 0
        for x, y in l:
            qx, qy = round(x * QUANT), round(y * QUANT)
            out += varint(zigzag(qx - px)) + varint(zigzag(qy - py))
            px, py = qx, qy
    return bytes(out)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_base_layer.py OUTPUT")
    region = "-R%g/%g/%g/%g" % (WEST, EAST, SOUTH, NORTH)
    with tempfile.TemporaryDirectory() as tmp:
        grid = os.path.join(tmp, "mask.nc")
        run(["gmt", "grdlandmask", region, "-I" + MASK_STEP, "-Dh", "-N0/1", "-r", "-G" + grid])
        info = run(["gmt", "grdinfo", grid, "-C"]).decode().split()
        cols, rows = int(float(info[9])), int(float(info[10]))
        cells = run(["gmt", "grd2xyz", grid, "-ZTLc"])
    assert len(cells) == cols * rows, (len(cells), cols, rows)
    out = bytearray(b"VMBL" + struct.pack("<I", 1))
    out += struct.pack("<4d", WEST, SOUTH, EAST, NORTH)
    out += struct.pack("<II", cols, rows)
    for r in range(rows):
        row = cells[r * cols:(r + 1) * cols]
        runs, cur, n = [], 0, 0
        for v in row:
            v = 1 if v else 0
            if v == cur:
                n += 1
            else:
                runs.append(n)
                cur, n = v, 1
        runs.append(n)
        out += varint(len(runs)) + b"".join(varint(x) for x in runs)
    shore = [simplify(l, TOLERANCE) for l in join(segments(run(["gmt", "coast", region, "-Dh", "-W1", "-M"])))]
    border = [simplify(l, TOLERANCE) for l in join(segments(run(["gmt", "coast", region, "-Dh", "-N1", "-M"])))]
    out += struct.pack("<I", 2)
    out += encode_lines(1, shore)
    out += encode_lines(2, border)
    os.makedirs(os.path.dirname(os.path.abspath(sys.argv[1])), exist_ok=True)
    with open(sys.argv[1], "wb") as f:
        f.write(out)
    print("%s: %d bytes, mask %d x %d, %d coastlines, %d borders" % (sys.argv[1], len(out), cols, rows,
                                                                     len(shore), len(border)))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Draws tessaro.svg's shapes (rounded rectangles and circles) into tessaro.ico for the
Windows program: 256, 48, 32 and 16 pixels, each stored as PNG. Run again after the
picture changes: tools/desktop/make-ico.py tools/desktop/tessaro.svg app/windows/tessaro.ico"""
import re, struct, sys, zlib

def shapes(svg):
    fill = None
    for m in re.finditer(r'<(rect|circle|g)([^>]*)>', svg):
        kind, attrs = m.group(1), dict(re.findall(r'(\w+)="([^"]*)"', m.group(2)))
        if kind == 'g':
            fill = attrs.get('fill')
            continue
        colour = attrs.get('fill', fill)
        rgb = tuple(int(colour[i:i + 2], 16) for i in (1, 3, 5))
        if kind == 'rect':
            yield ('rect', float(attrs['x']), float(attrs['y']), float(attrs['width']),
                   float(attrs['height']), float(attrs.get('rx', 0)), rgb)
        else:
            yield ('circle', float(attrs['cx']), float(attrs['cy']), float(attrs['r']), rgb)

def inside(s, x, y):
    if s[0] == 'circle':
        return (x - s[1]) ** 2 + (y - s[2]) ** 2 <= s[3] ** 2
    _, x0, y0, w, h, r, _ = s
    if not (x0 <= x <= x0 + w and y0 <= y <= y0 + h):
        return False
    cx = min(max(x, x0 + r), x0 + w - r)
    cy = min(max(y, y0 + r), y0 + h - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r

def render(all_shapes, size, samples=4):
    scale = 256.0 / size
    rows = []
    for py in range(size):
        row = bytearray()
        for px in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(samples):
                for sx in range(samples):
                    x = (px + (sx + 0.5) / samples) * scale
                    y = (py + (sy + 0.5) / samples) * scale
                    colour = None
                    for s in all_shapes:
                        if inside(s, x, y):
                            colour = s[-1]
                    if colour:
                        acc[0] += colour[0]; acc[1] += colour[1]; acc[2] += colour[2]; acc[3] += 255
            n = samples * samples
            alpha = acc[3] // n
            if alpha:
                covered = acc[3] // 255
                row += bytes((acc[0] // covered, acc[1] // covered, acc[2] // covered, alpha))
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return rows

def png(rows, size):
    def chunk(tag, data):
        return struct.pack('>I', len(data)) + tag + data + struct.pack('>I', zlib.crc32(tag + data))
    raw = b''.join(b'\0' + r for r in rows)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))

def main(svg_path, ico_path):
    all_shapes = list(shapes(open(svg_path).read()))
    images = [(size, png(render(all_shapes, size), size)) for size in (256, 48, 32, 16)]
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        out += struct.pack('<BBBBHHII', size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b''.join(data for _, data in images)
    open(ico_path, 'wb').write(out)

main(sys.argv[1], sys.argv[2])

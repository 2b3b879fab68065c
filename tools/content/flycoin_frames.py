#!/usr/bin/env python3
"""Writes the 35 frames of the spinning fly coin, Coin001.svg to Coin035.svg.

The coin turns once about its upright axis over the frames: its face narrows to its edge
and widens again, with the rim showing on the side turned away. Run it again after a
change to the drawing:
    python3 tools/content/flycoin_frames.py content/bundles/local/sprite_flycoins/sprites
"""

import math
import os
import sys

FRAMES = 35
SIZE = 110
CENTRE = SIZE / 2
RADIUS = 50
RIM = 7  # the coin's thickness, seen edge on

TEMPLATE = """<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" viewBox="0 0 {size} {size}">
  <defs>
    <linearGradient id="edge" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#f7b733"/>
      <stop offset="1" stop-color="#b8650c"/>
    </linearGradient>
    <radialGradient id="face" cx="{hx:.3f}" cy="0.3" r="0.8">
      <stop offset="0" stop-color="#fff3a8"/>
      <stop offset="0.45" stop-color="#ffd54a"/>
      <stop offset="1" stop-color="#f3a221"/>
    </radialGradient>
  </defs>
  <ellipse cx="{rim_x:.3f}" cy="{c}" rx="{rx:.3f}" ry="{r}" fill="url(#edge)"/>
  <rect x="{band_x:.3f}" y="{top}" width="{band_w:.3f}" height="{h}" fill="url(#edge)"/>
  <g transform="translate({c} 0) scale({sx:.4f} 1) translate(-{c} 0)">
    <circle cx="{c}" cy="{c}" r="{r}" fill="url(#edge)"/>
    <circle cx="{c}" cy="{fy}" r="{fr}" fill="url(#face)"/>
    <circle cx="{c}" cy="{fy}" r="{ir}" fill="none" stroke="#e08a14" stroke-opacity="0.55" stroke-width="3.5"/>
    <path d="{drop}" fill="{drop_fill}"/>
    <path d="M{s1x} {s1y} A{sr} {sr} 0 0 1 {s2x} {s2y}" fill="none" stroke="#ffffff" stroke-opacity="0.75" stroke-width="4.5" stroke-linecap="round"/>
  </g>
</svg>
"""


def drop_path(c):
    top = c - 25
    return (f"M{c} {top} C{c + 7} {top + 12} {c + 16} {top + 22} {c + 16} {top + 33} "
            f"A16 16 0 0 1 {c - 16} {top + 33} C{c - 16} {top + 22} {c - 7} {top + 12} {c} {top} Z")


def frame(index):
    angle = 2 * math.pi * index / FRAMES
    sx = max(abs(math.cos(angle)), 0.04)
    side = math.sin(angle)
    rim_shift = -RIM * side  # the rim shows on the side turned away
    rx = RADIUS * sx
    c = CENTRE
    rim_x = c + rim_shift
    band_x = min(c, rim_x)
    front = math.cos(angle) >= 0
    return TEMPLATE.format(
        size=SIZE, c=c, r=RADIUS, rx=rx, rim_x=rim_x, band_x=band_x, band_w=abs(rim_shift),
        top=c - RADIUS, h=2 * RADIUS, sx=sx, fy=c - 3, fr=RADIUS - 5, ir=RADIUS - 14,
        hx=0.38 if front else 0.62, drop=drop_path(c),
        drop_fill="#fff2b0" if front else "#ffe07a",
        s1x=c - 28, s1y=c - 14, s2x=c - 8, s2y=c - 33, sr=RADIUS - 14)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    os.makedirs(out, exist_ok=True)
    for i in range(FRAMES):
        with open(os.path.join(out, f"Coin{i + 1:03d}.svg"), "w") as f:
            f.write(frame(i))


if __name__ == "__main__":
    main()

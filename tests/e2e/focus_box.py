#!/usr/bin/env python3
"""The yellow box that marks the one-line control with the focus, on a screenshot: prints
"x y w h" (screen pixels, the box's yellow inside its outline), or nothing when there is
none.
focus_box.py SCREENSHOT.ppm (8 bits a colour)"""
import sys

from ppm import read_ppm


def main():
    width, height, pixels = read_ppm(sys.argv[1])
    # Runs of yellow on each row, joined into areas where they touch from row to row.
    runs, areas = [], []  # runs: (y, x0, x1, area); areas: [left, top, right, bottom]
    above = []
    for y in range(height):
        row = pixels[y * width * 3:(y + 1) * width * 3]
        here, x = [], row.find(b"\xff\xff\x00")
        while x >= 0:
            if x % 3:
                x = row.find(b"\xff\xff\x00", x + 1)
                continue
            x0 = x // 3
            x1 = x0
            while x1 + 1 < width and row[(x1 + 1) * 3:(x1 + 2) * 3] == b"\xff\xff\x00":
                x1 += 1
            area = next((a for (ax0, ax1, a) in above if ax0 <= x1 and x0 <= ax1), None)
            if area is None:
                area = [x0, y, x1, y]
                areas.append(area)
            area[0], area[2], area[3] = min(area[0], x0), max(area[2], x1), y
            here.append((x0, x1, area))
            x = row.find(b"\xff\xff\x00", (x1 + 1) * 3)
        above = here
    # The box around a one-line control: a control's size, not the ring around a list.
    for left, top, right, bottom in areas:
        w, h = right - left + 1, bottom - top + 1
        if 20 <= w <= 400 and 12 <= h <= 50:
            print(left, top, w, h)
            return


main()

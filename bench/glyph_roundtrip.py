#!/usr/bin/python3
"""Read, decode every glyph and write DejaVuSans (or a given font): Ligrex's
font library against fontTools, side by side in one run.

    bench/glyph_roundtrip.py [build-directory] [font] [rounds]
"""
import os
import resource
import statistics
import subprocess
import sys
import tempfile
import time

build = sys.argv[1] if len(sys.argv) > 1 else "build"
font = sys.argv[2] if len(sys.argv) > 2 else "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 7

FONTTOOLS_ROUND = r"""
import resource, sys, time
from fontTools.ttLib import TTFont
start = time.perf_counter()
font = TTFont(sys.argv[1])
glyf = font["glyf"]
for name in font.getGlyphOrder():
    glyf[name].expand(glyf)
font.save(sys.argv[2])
print(time.perf_counter() - start)
print(resource.getrusage(resource.RUSAGE_SELF).ru_maxrss)
"""


def ligrex(out):
    result = subprocess.run([os.path.join(build, "bench", "glyph_roundtrip"), font, out, str(rounds)],
                            check=True, capture_output=True, text=True)
    values = dict(line.split() for line in result.stdout.splitlines())
    # Memory of a single round, in a process of its own.
    single = subprocess.run([os.path.join(build, "bench", "glyph_roundtrip"), font, out, "1"],
                            check=True, capture_output=True, text=True)
    peak = dict(line.split() for line in single.stdout.splitlines())["peak_kib"]
    return float(values["median_seconds"]), int(peak)


def fonttools(out):
    times, peaks = [], []
    for _ in range(max(1, rounds // 2)):
        result = subprocess.run(["/usr/bin/python3", "-c", FONTTOOLS_ROUND, font, out],
                                check=True, capture_output=True, text=True)
        seconds, peak = result.stdout.split()
        times.append(float(seconds))
        peaks.append(int(peak))
    return statistics.median(times), max(peaks)


with tempfile.TemporaryDirectory() as directory:
    ours_time, ours_peak = ligrex(os.path.join(directory, "ligrex.ttf"))
    theirs_time, theirs_peak = fonttools(os.path.join(directory, "fonttools.ttf"))

size_kib = os.path.getsize(font) / 1024
print(f"font: {os.path.basename(font)} ({size_kib:.0f} KiB)")
print(f"{'':10} {'median ms':>10} {'peak MiB':>9}")
print(f"{'Ligrex':10} {ours_time * 1000:10.2f} {ours_peak / 1024:9.1f}")
print(f"{'fontTools':10} {theirs_time * 1000:10.2f} {theirs_peak / 1024:9.1f}")
print(f"speed-up: {theirs_time / ours_time:.1f}x (goal: at least 30x)")
print(f"Ligrex peak memory: {ours_peak / size_kib:.2f} x the font's size "
      f"(goal: under 4x the size plus a few MiB)")

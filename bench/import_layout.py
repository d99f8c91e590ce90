#!/usr/bin/python3
"""Import the layout of DejaVu fonts as sources, and compile the sources again.

    bench/import_layout.py [build-directory] [rounds]

For DejaVu Sans, Sans Mono and Serif: `Ligrex --import FONT source.ot` (reading GSUB, GPOS and GDEF and
writing the source), then `Ligrex source.ot` (compiling it onto the same font). fontTools has no such
import, so only Ligrex runs; the compile of the imported source is the yardstick. Every round runs as a
process of its own, started and timed by bench/run_measured of the build, the import and the compile of
one font one after the other; `rounds` per case, default 11.
"""
import os
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from measuring import run

build = sys.argv[1] if len(sys.argv) > 1 else "build"
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 11
fonts = ["DejaVuSans.ttf", "DejaVuSansMono.ttf", "DejaVuSerif.ttf"]
font_directory = "/usr/share/fonts/truetype/dejavu"
compiler = os.path.abspath(os.path.join(build, "Ligrex"))
launcher = os.path.abspath(os.path.join(build, "bench", "run_measured"))


def main():
    for program in (compiler, launcher):
        if not os.access(program, os.X_OK):
            sys.exit(f"{program} not found; build the project first")
    rows = []
    with tempfile.TemporaryDirectory() as directory:
        for font in fonts:
            path = os.path.join(font_directory, font)
            source = os.path.join(directory, font.replace(".ttf", ".ot"))
            importing = [compiler, "--import", path, source]
            run(launcher, importing, directory, f"Ligrex could not import {font}")
            # The compiled font goes to the temporary directory.
            with open(source, encoding="utf-8") as file:
                text = file.read()
            output = os.path.join(directory, font)
            text = "\n".join(f'#output "{output}"' if line.startswith("#output ") else line
                             for line in text.split("\n"))
            with open(source, "w", encoding="utf-8") as file:
                file.write(text)
            compiling = [compiler, source]
            run(launcher, compiling, directory, f"Ligrex could not compile the source imported from {font}")
            results = {"import": [], "compile": []}
            for _ in range(rounds):
                for case, command in (("import", importing), ("compile", compiling)):
                    result, _ = run(launcher, command, directory, f"Ligrex failed on {font} ({case})")
                    results[case].append(result)
            size = os.path.getsize(source)
            for case in ("import", "compile"):
                wall = statistics.median(r[0] for r in results[case])
                cpu = statistics.median(r[1] for r in results[case])
                peak = max(r[2] for r in results[case])
                rows.append((font, case, wall, cpu, peak, size))

    print(f"medians of {rounds} rounds; the source is what the import writes")
    print(f"{'font':20} {'case':8} {'wall ms':>9} {'CPU ms':>9} {'peak MiB':>9} {'source KiB':>11}")
    for font, case, wall, cpu, peak, size in rows:
        print(f"{font:20} {case:8} {wall * 1000:9.1f} {cpu * 1000:9.1f} {peak / 1024:9.1f} {size / 1024:11.1f}")
    print("Goal: an import well under the time of compiling what it writes (at most half).")
    for k in range(0, len(rows), 2):
        font, _, wall, cpu, _, _ = rows[k]
        _, _, compile_wall, compile_cpu, _, _ = rows[k + 1]
        ratio = cpu / compile_cpu if compile_cpu > 0 else float("nan")
        print(f"{font:20} import / compile (CPU) = {ratio:4.2f}: {'met' if ratio <= 0.5 else 'NOT met'}")


if __name__ == "__main__":
    main()

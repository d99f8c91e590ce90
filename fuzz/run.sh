#!/bin/sh
# Builds the fuzz targets with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, makes their seed corpora, and runs each target
# for the given number of seconds (60 by default; a campaign runs them for
# hours). New inputs go to the build's corpus folders, so a later run goes on
# from there; findings go to its findings folder. Ends with status 1 when any
# target reported a crash, a hang, a leak, a sanitizer report or an
# allocation past the memory limit.
#
#     fuzz/run.sh [seconds-per-target] [build-directory]
set -e
cd "$(dirname "$0")/.."

seconds=${1:-60}
build=${2:-build-fuzz}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DLIGREX_FUZZ=ON \
  -DLIGREX_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target font_read_fuzzer source_fuzzer font_compile_fuzzer layout_read_fuzzer \
  cff_glyph_names_fuzzer fuzz_seeds

seeds="$build/seeds"
rm -rf "$seeds"
"$build/fuzz/fuzz_seeds" "$seeds/fonts" "$seeds/layout" "$seeds/cff"
/usr/bin/python3 fuzz/extract_sources.py "$seeds/sources" tests examples

findings="$build/findings"
mkdir -p "$findings"
status=0
for target in font_read_fuzzer font_compile_fuzzer source_fuzzer layout_read_fuzzer cff_glyph_names_fuzzer; do
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  case $target in
    source_fuzzer) inputs="$seeds/sources"; dictionary="-dict=fuzz/ligrex.dict" ;;
    layout_read_fuzzer) inputs="$seeds/layout"; dictionary="" ;;
    cff_glyph_names_fuzzer) inputs="$seeds/cff"; dictionary="" ;;
    *) inputs="$seeds/fonts"; dictionary="" ;;
  esac
  echo "== $target: $seconds s"
  # The compiler prints its diagnostics on standard output: closed here.
  # An input that takes 10 s or 2 GiB is a finding.
  if ! "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -close_fd_mask=1 \
      -print_final_stats=1 -artifact_prefix="$findings/$target-" $dictionary "$corpus" "$inputs" \
      2>"$build/$target.log"; then
    status=1
    echo "$target: finding; see $build/$target.log and $findings" >&2
    tail -n 40 "$build/$target.log" >&2
  fi
  grep -E "^stat::|Done [0-9]+ runs|cov: " "$build/$target.log" | tail -12
  echo "corpus: $(ls "$corpus" | wc -l) inputs"
done
exit $status

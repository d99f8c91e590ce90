#!/bin/sh
# Installs what is missing (Debian packages), builds the compiler, runs it on
# one of the bundled examples and proofs the font it writes.
set -e
cd "$(dirname "$0")"

packages="g++ cmake make libgtest-dev libbenchmark-dev libharfbuzz-bin opentype-sanitizer python3-fonttools python3-pil fonts-dejavu-core fonts-dejavu-extra fonts-ebgaramond"
missing=""
for package in $packages; do
  dpkg -s "$package" >/dev/null 2>&1 || missing="$missing $package"
done
if [ -n "$missing" ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq $missing
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --target Ligrex -j"$(nproc)"

# The example writes its font where it is compiled: in build/.
cd build
echo
echo "== build/Ligrex examples/stylistic-set.ot"
./Ligrex ../examples/stylistic-set.ot

text="Illinois July"
echo
echo "== \"$text\" shaped with the compiled font, stylistic set 1 off and on"
hb-shape --features=-ss01 stylistic-set.ttf "$text"
hb-shape --features=ss01 stylistic-set.ttf "$text"

echo
echo "== build/proof.png: the text in DejaVu Sans and in the compiled font, ss01 off and on"
../tools/ligrex-proof --features=ss01 ../examples/stylistic-set.ot "$text"

#!/bin/sh
# Installs what is missing (Debian packages), builds the compiler and runs it
# on the bundled example.
set -e
cd "$(dirname "$0")"

packages="g++ cmake make libgtest-dev libbenchmark-dev libharfbuzz-bin opentype-sanitizer python3-fonttools fonts-dejavu-core fonts-dejavu-extra"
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
cmake --build build -j"$(nproc)"

echo
echo "== build/Ligrex examples/ligatures.ot"
build/Ligrex examples/ligatures.ot

text="fifty flowers"
echo
echo "== \"$text\" shaped with the compiled font, ligatures off and on"
hb-shape --features=-liga build/ligatures.ttf "$text"
hb-shape build/ligatures.ttf "$text"

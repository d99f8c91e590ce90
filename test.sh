#!/bin/sh
# Builds and runs every test. With --sanitize, builds in build-sanitize with
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -e
cd "$(dirname "$0")"

directory=build
options="-DCMAKE_BUILD_TYPE=RelWithDebInfo"
if [ "$1" = "--sanitize" ]; then
  directory=build-sanitize
  options="-DCMAKE_BUILD_TYPE=Debug -DLIGREX_SANITIZE=ON"
fi

cmake -S . -B "$directory" $options
cmake --build "$directory" -j"$(nproc)"
ctest --test-dir "$directory" --output-on-failure -j"$(nproc)"

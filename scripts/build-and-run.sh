#!/usr/bin/env bash
# Builds every plug-in for x86-64 and i386, installs them below a prefix
# (VYR_PREFIX, default install/ in the checkout): lib/freeframe/ for x86-64,
# lib32/freeframe/ for i386. Then runs each x86-64 plug-in through the
# reference host on the test clip, at 24 and 32 bits. The frames land as PNG
# files in out/<plug-in>/<depth>/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
prefix=${VYR_PREFIX:-$root/install}
bash "$root/scripts/setup.sh"
jobs=$(nproc)
cmake -S "$root" -B "$root/build/x64" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build/x64" -j"$jobs"
cmake -S "$root" -B "$root/build/i386" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/i386.cmake" -DVYR_TOOLS=OFF >/dev/null
cmake --build "$root/build/i386" -j"$jobs"
cmake --install "$root/build/x64" --prefix "$prefix" >/dev/null
cmake --install "$root/build/i386" --prefix "$prefix" >/dev/null
echo "plug-ins installed: $prefix/lib/freeframe (x86-64), $prefix/lib32/freeframe (i386)"
# The build's list of plug-ins, one name a line.
while read -r name; do
  for depth in 24 32; do
    "$root/build/x64/tools/vyrhost" "$root/build/x64/plugins/$name.so" --depth "$depth" --size 320x240 \
      --frames 24 --out "$root/out/$name/$depth"
  done
done <"$root/build/x64/plugins/plugins.txt"
echo "frames written to $root/out/"

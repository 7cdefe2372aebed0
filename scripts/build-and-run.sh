#!/usr/bin/env bash
# Builds every plug-in for x86-64, i386 and 32-bit Windows (DLLs, their export
# and import tables checked), installs them below a prefix (VYR_PREFIX,
# default install/ in the checkout): lib/freeframe/ for x86-64,
# lib32/freeframe/ for i386, win32/freeframe/ for the DLLs. Then runs each
# x86-64 plug-in through the reference host on the test clip, at 24 and 32
# bits. The frames land as PNG files in out/<plug-in>/<depth>/.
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
cmake -S "$root" -B "$root/build/win32" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/win32.cmake" -DVYR_TESTS=OFF -DVYR_TOOLS=OFF >/dev/null
cmake --build "$root/build/win32" -j"$jobs"
(cd "$root/build/win32" && ctest --output-on-failure >/dev/null)  # each DLL exports plugMain only
for build in x64 i386 win32; do cmake --install "$root/build/$build" --prefix "$prefix" >/dev/null; done
echo "plug-ins installed: $prefix/lib/freeframe (x86-64), $prefix/lib32/freeframe (i386)," \
  "$prefix/win32/freeframe (32-bit Windows DLLs)"
# The build's list of plug-ins, one name a line.
while read -r name; do
  for depth in 24 32; do
    "$root/build/x64/tools/vyrhost" "$root/build/x64/plugins/$name.so" --depth "$depth" --size 320x240 \
      --frames 24 --out "$root/out/$name/$depth"
  done
done <"$root/build/x64/plugins/plugins.txt"
echo "frames written to $root/out/"

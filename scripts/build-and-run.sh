#!/usr/bin/env bash
# Builds every plug-in for x86-64 and i386, then runs each x86-64 plug-in
# through the reference host on the test clip, at 24 and 32 bits. The frames
# land as PNG files in out/<plug-in>/<depth>/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
jobs=$(nproc)
cmake -S "$root" -B "$root/build/x64" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build/x64" -j"$jobs"
cmake -S "$root" -B "$root/build/i386" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/i386.cmake" -DVYR_TOOLS=OFF >/dev/null
cmake --build "$root/build/i386" -j"$jobs"
echo "plug-ins: $root/build/x64/plugins (x86-64), $root/build/i386/plugins (i386)"
# The build's list of plug-ins, one name a line.
while read -r name; do
  for depth in 24 32; do
    "$root/build/x64/tools/vyrhost" "$root/build/x64/plugins/$name.so" --depth "$depth" --size 320x240 \
      --frames 24 --out "$root/out/$name/$depth"
  done
done <"$root/build/x64/plugins/plugins.txt"
echo "frames written to $root/out/"

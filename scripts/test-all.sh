#!/usr/bin/env bash
# Builds and runs every test in six builds: x86-64, i386 (under qemu-i386),
# x86-64 with AddressSanitizer and UndefinedBehaviorSanitizer, x86-64 with
# ThreadSanitizer (clang), the 32-bit Windows DLLs (their export and import
# tables only: 32-bit Windows code cannot run here) and 64-bit Windows (every
# test, under 64-bit Wine); then fuzzes every plug-in for a bounded time.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh" || exit 1
jobs=$(nproc)
mkdir -p "$root/build"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

declare -A flags=(
  [x64]="-DCMAKE_BUILD_TYPE=Release"
  [i386]="-DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=$root/cmake/i386.cmake -DVYR_TOOLS=OFF"
  [sanitize]="-DCMAKE_BUILD_TYPE=RelWithDebInfo -DVYR_SANITIZE=ON -DVYR_TOOLS=OFF"
  [tsan]="-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVYR_TSAN=ON -DVYR_TOOLS=OFF"
  [win32]="-DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=$root/cmake/win32.cmake -DVYR_TESTS=OFF -DVYR_TOOLS=OFF"
  [win64]="-DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=$root/cmake/win64.cmake -DVYR_TOOLS=OFF"
)
declare -A environments=(
  [tsan]="TSAN_OPTIONS=halt_on_error=1"
)

# Wine for the win64 tests: one server for the whole ctest run, started
# beforehand so that Wine's services do not hold ctest's pipes open, with a
# prefix of its own and no display (an error box then returns at once); Wine's
# .NET and HTML engines are left out, which it would otherwise try to fetch.
export WINEPREFIX="$root/build/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine_up=0
start_wine() {
  mkdir -p "$WINEPREFIX"
  wine_up=1
  /usr/lib/wine/wineserver -p </dev/null >/dev/null 2>&1  # fails only when one already serves the prefix
  env -u DISPLAY -u WAYLAND_DISPLAY /usr/lib/wine/wine64 wineboot </dev/null >/dev/null 2>&1
}
stop_wine() {
  if [ "$wine_up" = 1 ]; then
    /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
    wine_up=0
  fi
}
trap stop_wine EXIT

passed=0 failed=0 status=0
for build in x64 i386 sanitize tsan win32 win64; do
  dir="$root/build/ci-$build"
  echo "=== $build ==="
  began=$SECONDS
  # shellcheck disable=SC2086
  if ! cmake -S "$root" -B "$dir" ${flags[$build]} >"$dir.configure.log" 2>&1 ||
     ! cmake --build "$dir" -j"$jobs" >"$dir.build.log" 2>&1; then
    cat "$dir.configure.log" "$dir.build.log" 2>/dev/null | tail -40
    echo "$build: build failed"
    status=1 failed=$((failed + 1))
    continue
  fi
  if [ "$build" = win64 ] && ! start_wine; then
    echo "$build: Wine did not start"
    status=1 failed=$((failed + 1))
    continue
  fi
  log="$dir.ctest.log"
  # shellcheck disable=SC2086
  (cd "$dir" && env -u DISPLAY -u WAYLAND_DISPLAY ${environments[$build]:-} ctest --output-on-failure -j"$jobs") 2>&1 |
    tee "$log"
  [ "${PIPESTATUS[0]}" -eq 0 ] || status=1
  stop_wine
  line=$(grep -E 'tests passed, [0-9]+ tests failed out of' "$log" | tail -1)
  total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
  bad=$(sed -E 's/.* ([0-9]+) tests failed.*/\1/' <<<"$line")
  passed=$((passed + ${total:-0} - ${bad:-0})) failed=$((failed + ${bad:-0}))
  echo "$build: built and tested in $((SECONDS - began)) s"
done
# Every plug-in fuzzed through plugMain for a bounded time (clang, libFuzzer).
echo "=== fuzz ==="
began=$SECONDS
fuzz_log="$root/build/ci-fuzz.log"
bash "$root/scripts/fuzz-plugins.sh" --seconds "${VYR_FUZZ_SECONDS:-15}" 2>&1 | tee "$fuzz_log"
[ "${PIPESTATUS[0]}" -eq 0 ] || status=1
fuzz_passed=$(grep -cE '^[A-Za-z0-9_]+: passed' "$fuzz_log")
fuzz_failed=$(grep -cE '^[A-Za-z0-9_]+: failed|^fuzz: build failed' "$fuzz_log")
passed=$((passed + fuzz_passed)) failed=$((failed + fuzz_failed))
echo "fuzz: built and run in $((SECONDS - began)) s"

echo "total: $passed passed, $failed failed"
exit $status

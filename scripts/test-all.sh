#!/usr/bin/env bash
# Builds and runs every test in four builds: x86-64, i386 (under qemu-i386),
# x86-64 with AddressSanitizer and UndefinedBehaviorSanitizer, and x86-64 with
# ThreadSanitizer (clang); then fuzzes every plug-in for a bounded time.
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
)
# ThreadSanitizer with LLVM's OpenMP runtime and its OpenMP-aware checker
# (archer), which tells the sanitizer how the thread team synchronises.
archer="$(dirname "$(clang++ -print-file-name=libomp.so 2>/dev/null)")/libarcher.so"
declare -A environments=(
  [tsan]="OMP_TOOL_LIBRARIES=$archer TSAN_OPTIONS=ignore_noninstrumented_modules=1:halt_on_error=1"
)
passed=0 failed=0 status=0
for build in x64 i386 sanitize tsan; do
  dir="$root/build/ci-$build"
  echo "=== $build ==="
  # shellcheck disable=SC2086
  if ! cmake -S "$root" -B "$dir" ${flags[$build]} >"$dir.configure.log" 2>&1 ||
     ! cmake --build "$dir" -j"$jobs" >"$dir.build.log" 2>&1; then
    cat "$dir.configure.log" "$dir.build.log" 2>/dev/null | tail -40
    echo "$build: build failed"
    status=1 failed=$((failed + 1))
    continue
  fi
  log="$dir.ctest.log"
  # shellcheck disable=SC2086
  (cd "$dir" && env ${environments[$build]:-} ctest --output-on-failure -j"$jobs") 2>&1 | tee "$log"
  [ "${PIPESTATUS[0]}" -eq 0 ] || status=1
  line=$(grep -E 'tests passed, [0-9]+ tests failed out of' "$log" | tail -1)
  total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
  bad=$(sed -E 's/.* ([0-9]+) tests failed.*/\1/' <<<"$line")
  passed=$((passed + ${total:-0} - ${bad:-0})) failed=$((failed + ${bad:-0}))
done
# Every plug-in fuzzed through plugMain for a bounded time (clang, libFuzzer).
echo "=== fuzz ==="
fuzz_log="$root/build/ci-fuzz.log"
bash "$root/scripts/fuzz-plugins.sh" --seconds "${VYR_FUZZ_SECONDS:-15}" 2>&1 | tee "$fuzz_log"
[ "${PIPESTATUS[0]}" -eq 0 ] || status=1
fuzz_passed=$(grep -cE '^[A-Za-z0-9_]+: passed' "$fuzz_log")
fuzz_failed=$(grep -cE '^[A-Za-z0-9_]+: failed|^fuzz: build failed' "$fuzz_log")
passed=$((passed + fuzz_passed)) failed=$((failed + fuzz_failed))

echo "total: $passed passed, $failed failed"
exit $status

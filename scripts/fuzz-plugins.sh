#!/usr/bin/env bash
# Fuzzes every plug-in the build makes through plugMain (tests/fuzz): builds
# the fuzzers with clang in build/fuzz, then runs each from the seed corpus
# (tests/fuzz/corpus) for a bounded time, a few plug-ins at once. Prints one
# line "<plug-in>: passed" or "<plug-in>: failed" per plug-in; a failing
# input is kept as build/fuzz/work/<plug-in>-crash-* and its log beside it.
# With --runs N each plug-in runs until N inputs were tried instead (a long
# run; S then bounds nothing).
#
#   scripts/fuzz-plugins.sh [--seconds S | --runs N] [--parallel P] [plug-in ...]
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir="$root/build/fuzz"
seconds=15 runs=-1 parallel=4
while (($#)); do
  case "$1" in
    --seconds) seconds=$2; shift 2 ;;
    --runs) runs=$2 seconds=0; shift 2 ;;
    --parallel) parallel=$2; shift 2 ;;
    *) break ;;
  esac
done

mkdir -p "$dir"
if ! cmake -S "$root" -B "$dir" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVYR_FUZZ=ON \
       -DVYR_TESTS=OFF -DVYR_TOOLS=OFF >"$dir.configure.log" 2>&1 ||
   ! cmake --build "$dir" --target vyr_fuzzers -j4 >"$dir.build.log" 2>&1; then
  cat "$dir.configure.log" "$dir.build.log" 2>/dev/null | tail -40
  echo "fuzz: build failed"
  exit 1
fi

if (($#)); then plugins=("$@"); else mapfile -t plugins <"$dir/plugins/plugins.txt"; fi
work="$dir/work"
mkdir -p "$work"
# A small quarantine keeps freed memory in reuse.
export ASAN_OPTIONS=quarantine_size_mb=16:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# A long run shares the machine for hours: a unit waiting for a processor is
# not yet a hang.
timeout=10
((runs > 0)) && timeout=60

fuzz_one() {
  local name=$1 corpus="$work/$1"
  rm -rf "$corpus" "$work/$name"-crash-* "$work/$name"-leak-* "$work/$name"-timeout-* "$work/$name"-oom-*
  mkdir -p "$corpus"
  # New inputs go to the first folder; the seeds are only read.
  "$dir/tests/fuzz/fuzz_$name" -max_len=512 -timeout="$timeout" -rss_limit_mb=2048 -max_total_time="$seconds" -runs="$runs" \
    -print_final_stats=1 -artifact_prefix="$work/$name-" "$corpus" "$root/tests/fuzz/corpus" >"$work/$name.log" 2>&1
}

# One plug-in's line from its fuzzer's exit status and log. A run that ended
# short of the time or the count asked for did not do its work: it fails too.
report() {
  local name=$1 exit_status=$2 log="$work/$1.log" done_line executed seconds_run cov
  done_line=$(grep -oE '^Done [0-9]+ runs in [0-9]+ second' "$log")
  executed=$(awk '{print $2}' <<<"$done_line")
  seconds_run=$(awk '{print $5}' <<<"$done_line")
  cov=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | grep -oE 'cov: [0-9]+ ft: [0-9]+')
  if ((exit_status != 0)); then
    grep -E 'invariant broken|ERROR:|SUMMARY:|Test unit written' "$log" | head -5
    echo "$name: failed (log: $log)"
    return 1
  fi
  if ((runs > 0 ? ${executed:-0} < runs : ${seconds_run:-0} < seconds)); then
    echo "$name: failed (stopped after ${executed:-?} runs in ${seconds_run:-?} s; log: $log)"
    return 1
  fi
  echo "$name: passed ($executed runs in $seconds_run s, $cov)"
}

status=0
for ((i = 0; i < ${#plugins[@]}; i += parallel)); do
  batch=("${plugins[@]:i:parallel}")
  pids=()
  for name in "${batch[@]}"; do
    fuzz_one "$name" &
    pids+=($!)
  done
  for j in "${!batch[@]}"; do
    wait "${pids[$j]}"
    report "${batch[$j]}" $? || status=1
  done
done
exit $status

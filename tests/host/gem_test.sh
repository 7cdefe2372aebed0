#!/usr/bin/env bash
# Every plug-in inside a real host: Pure Data with Gem's [pix_freeframe], on a
# display of its own (Xvfb), without GUI or sound. For each plug-in Pd renders
# a still image for a number of frames twice, at the defaults and with a
# parameter set that Gem's parameter messages send just before frame
# $change_at; Gem's image writer saves every frame as PNG, and every frame must
# equal, pixel for pixel, what the reference host (vyrhost) renders from the
# same image, frames and parameters. Gem hands the plug-ins R, G, B, A in
# memory, top row first, so vyrhost runs with --rgba; no picture is converted.
#
# A run fails when Pd crashes, gives no answer within the time limit, prints an
# error line (Pd's, Gem's or a plug-in's error box), or a frame differs.
#
# usage: gem_test.sh --vyrhost PATH --compare PATH --plugins DIR --image PNG --work DIR
#                    [--list FILE] [--by-name] [NAME...]
# Without names the plug-ins are those that FILE (default DIR/plugins.txt)
# lists, one a line. --by-name loads each plug-in as a user does: DIR on Pd's
# search path and [pix_freeframe NAME]; without it, by the library's path.
# VYR_GEM_TIMEOUT: seconds one Pd run may take (default 60).
set -uo pipefail

frames=8
change_at=3
time_limit=${VYR_GEM_TIMEOUT:-60}

names=() list="" by_name=0
while (($#)); do
  case $1 in
    --vyrhost) vyrhost=$2; shift 2 ;;
    --compare) compare=$2; shift 2 ;;
    --plugins) plugins=$2; shift 2 ;;
    --image) image=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    --list) list=$2; shift 2 ;;
    --by-name) by_name=1; shift ;;
    *) names+=("$1"); shift ;;
  esac
done
# Pd opens files relative to the patch: every path absolute.
vyrhost=$(realpath "$vyrhost") compare=$(realpath "$compare") plugins=$(realpath "$plugins")
image=$(realpath "$image") work=$(realpath -m "$work")
if ((${#names[@]} == 0)); then
  mapfile -t names < <(grep -v '^$' "${list:-$plugins/plugins.txt}")
fi
pd_flags=(-nogui -noaudio -nomidi -noprefs -stderr -lib Gem)
((by_name)) && pd_flags+=(-path "$plugins")
rm -rf "$work"
mkdir -p "$work"

# ---- processes: every one this script starts ends with it ----
xvfb_pid="" pd_pid=""
stop_process() {  # pid
  [ -n "$1" ] || return 0
  kill "$1" 2>/dev/null
  for _ in $(seq 50); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$1" 2>/dev/null
  wait "$1" 2>/dev/null
  if kill -0 "$1" 2>/dev/null; then echo "FAIL: process $1 left running"; fi
}
cleanup() {
  stop_process "$pd_pid"
  stop_process "$xvfb_pid"
  pd_pid="" xvfb_pid=""
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

Xvfb -displayfd 3 -nolisten tcp -screen 0 320x240x24 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
if ! [ -s "$work/display" ]; then
  cat "$work/xvfb.log"
  echo "FAIL: Xvfb did not start"
  exit 1
fi
export DISPLAY=":$(head -1 "$work/display")"

# ---- one Pd run ----

# The patch: load the image, open the window and render; before every frame
# reopen the image (Gem runs a pix chain only on a new image), count the frame
# and tell [pix_buffer_write] its slot; at frame $change_at send the parameter
# messages; after $frames frames stop, save every slot, close the patch (the
# plug-in is deInstantiated) and quit.
#  0 loadbang  1 t b b  2 image setup  3 window  4 gemwin  5 pix_buffer
#  6 gemhead  7 t b a b a: 3 count, 2 reopen, 1 chain, 0 after the chain
#  8-10 count only passes that carry an image  11 frame index  12 + 1
#  13 reopen  14 pix_image  15 pix_freeframe  16 pix_buffer_write
#  17 sel  18 parameter messages  19 frames done  20 change  21 sel
#  22 t b b  23 stop rendering  24 delay 0  25 save  26 close and quit
pd_text() { sed 's/[ ,;$\\]/\\&/g' <<<"$1"; }  # a path as one Pd symbol
write_patch() {  # file plugin outdir-beside-the-file "parameter messages"
  local saves="" k image_text plugin_text outdir_text
  image_text=$(pd_text "$image") plugin_text=$(pd_text "$2") outdir_text=$(pd_text "$3")
  for ((k = 0; k < frames; ++k)); do
    saves+="${saves:+ \\, }save $outdir_text/frame_$(printf %03d "$k").png $k"
  done
  cat >"$1" <<EOF
#N canvas 0 0 600 800 10;
#X obj 0 0 loadbang;
#X obj 0 0 t b b;
#X msg 0 0 thread 0 \, open $image_text;
#X msg 0 0 dimen 96 72 \, frame 100 \, create \, 1;
#X obj 0 0 gemwin;
#X obj 0 0 pix_buffer vyr-frames $frames;
#X obj 0 0 gemhead;
#X obj 0 0 t b a b a;
#X obj 0 0 route gem_state;
#X obj 0 0 route float;
#X obj 0 0 t b;
#X obj 0 0 f;
#X obj 0 0 + 1;
#X msg 0 0 open $image_text;
#X obj 0 0 pix_image;
#X obj 0 0 pix_freeframe $plugin_text;
#X obj 0 0 pix_buffer_write vyr-frames;
#X obj 0 0 sel $change_at;
#X msg 0 0 ${4:-bang};
#X obj 0 0 f;
#X obj 0 0 change;
#X obj 0 0 sel $frames;
#X obj 0 0 t b b;
#X msg 0 0 0;
#X obj 0 0 delay 0;
#X msg 0 0 $saves;
#X msg 0 0 \; pd-$(basename "$1") menuclose 1 \; pd quit;
#X connect 0 0 1 0;
#X connect 1 1 2 0;
#X connect 2 0 14 0;
#X connect 1 0 3 0;
#X connect 3 0 4 0;
#X connect 6 0 7 0;
#X connect 7 3 8 0;
#X connect 8 0 9 0;
#X connect 9 1 10 0;
#X connect 10 0 11 0;
#X connect 11 0 12 0;
#X connect 12 0 11 1;
#X connect 12 0 19 1;
#X connect 11 0 16 1;
#X connect 11 0 17 0;
#X connect 7 2 13 0;
#X connect 13 0 14 0;
#X connect 7 1 14 0;
#X connect 14 0 15 0;
#X connect 15 0 16 0;
#X connect 7 0 19 0;
#X connect 19 0 20 0;
#X connect 20 0 21 0;
#X connect 21 0 22 0;
#X connect 22 1 23 0;
#X connect 23 0 4 0;
#X connect 22 0 24 0;
#X connect 24 0 25 0;
#X connect 25 0 5 0;
#X connect 24 0 26 0;
EOF
  if [ -n "$4" ]; then echo "#X connect 17 0 18 0;" >>"$1"; echo "#X connect 18 0 15 0;" >>"$1"; fi
}

# Pd's and Gem's errors ("error: ...", an object that could not be made) and
# the plug-ins' error boxes ("<caption>: <text>", both naming an Error).
error_lines="^error|Error|couldn't create"

# Runs one patch in its folder (Gem saves the frames relative to where Pd
# runs); sets problem to why it failed, if it did. Pd runs in the background
# of this shell, so that a signal reaches the trap at once.
run_pd() {  # patch outdir log
  mkdir -p "$2"
  (cd "$(dirname "$1")" && exec timeout -k 5 "$time_limit" pd "${pd_flags[@]}" -open "$1") >"$3" 2>&1 &
  pd_pid=$!
  wait "$pd_pid"
  local status=$?
  pd_pid=""
  problem=""
  if ((status == 124 || status == 137)); then
    problem="Pd gave no answer within $time_limit s"
  elif ((status > 128)); then
    problem="Pd crashed (signal $((status - 128)))"
  elif ((status != 0)); then
    problem="Pd ended with status $status"
  elif grep -qE "$error_lines" "$3"; then
    problem="error line: $(grep -E "$error_lines" "$3" | head -3 | tr '\n' ' ')"
  fi
}

# Compares the frames of two folders; sets problem to the first difference.
compare_frames() {  # gemdir refdir
  local k file verdict
  problem=""
  for ((k = 0; k < frames; ++k)); do
    file=frame_$(printf %03d "$k").png
    if ! verdict=$("$compare" "$1/$file" "$2/$file" 2>&1); then
      problem="$file differs from the reference host: $verdict"
      return
    fi
  done
}

# The parameter table that vyrhost prints, as "index<TAB>name<TAB>default".
param_table() {  # vyrhost log
  awk '/^Parameters \(/ { on = 1; next } /^Running/ { on = 0 }
       on { name = substr($0, 7, 16); sub(/ +$/, "", name); split(substr($0, 24), f, " ");
            print substr($0, 1, 4) + 0 "\t" name "\t" f[2] }' "$1"
}

# A non-default value for each parameter: its default moved 0.1875 toward the
# middle, rounded to a multiple of 1/256 so that the float is the same in Pd,
# Gem and vyrhost.
changed_value() {  # default
  awk -v d="$1" 'BEGIN { v = d >= 0.5 ? d - 0.1875 : d + 0.1875; v = int(v * 256 + 0.5) / 256;
                         if (v < 0) v = 0; if (v > 1) v = 1; printf "%.8g", v }'
}

passed=0 failed=0
report() {  # name problem detail
  if [ -z "$2" ]; then
    echo "PASS $1: $3"
    passed=$((passed + 1))
  else
    echo "FAIL $1: $2"
    failed=$((failed + 1))
  fi
}

check_plugin() {  # name; sets problem, empty when the plug-in passes
  local name=$1 dir=$work/$1 so=$plugins/$1.so
  mkdir -p "$dir"
  local common=(--rgba --input "$image" --frames "$frames")
  problem="" detail="$frames frames"
  if ! "$vyrhost" "$so" "${common[@]}" --out "$dir/ref-defaults" >"$dir/ref-defaults.log" 2>&1; then
    problem="the reference host failed: $(tail -1 "$dir/ref-defaults.log")"
    return
  fi
  # Gem's messages "#n value" reach parameter n - 1, all but the first one.
  local sets=() messages="" index pname default value
  while IFS=$'\t' read -r index pname default; do
    ((index >= 1)) || continue
    value=$(changed_value "$default")
    sets+=(--set "$pname=$value")
    messages+="${messages:+ \\, }#$((index + 1)) $value"
  done < <(param_table "$dir/ref-defaults.log")
  if ((${#sets[@]})); then
    if ! "$vyrhost" "$so" "${common[@]}" "${sets[@]}" --set-at "$change_at" --out "$dir/ref-params" \
      >"$dir/ref-params.log" 2>&1; then
      problem="the reference host failed with parameters: $(tail -1 "$dir/ref-params.log")"
      return
    fi
    # Whether the set shows; some effects show nothing on a still image.
    detail+=", parameters 2 to $((${#sets[@]} / 2 + 1)) changed before frame $change_at: the picture"
    compare_frames "$dir/ref-params" "$dir/ref-defaults"
    if [ -n "$problem" ]; then detail+=" changes"; else detail+=" does not change"; fi
    problem=""
  else
    detail+=", no parameter reachable through Gem's messages"
  fi

  local run
  for run in defaults params; do
    [ "$run" = defaults ] || ((${#sets[@]})) || continue
    write_patch "$dir/gem-$run.pd" "$( ((by_name)) && echo "$name" || echo "$so")" "gem-$run" \
      "$([ "$run" = params ] && echo "$messages")"
    run_pd "$dir/gem-$run.pd" "$dir/gem-$run" "$dir/gem-$run.log"
    [ -n "$problem" ] || compare_frames "$dir/gem-$run" "$dir/ref-$run"
    if [ -n "$problem" ]; then
      problem+=" (at the $run; log $dir/gem-$run.log)"
      grep -v -E '^(load plugins|pattern|dylib|not reloading|open:|verbose)' "$dir/gem-$run.log" | tail -5 |
        sed 's/^/  | /'
      return
    fi
  done
}

for name in "${names[@]}"; do
  check_plugin "$name"
  report "$name" "$problem" "$detail; every frame as the reference host's"
done
cleanup
echo "Gem host: $passed of $((passed + failed)) plug-ins render in Pd as in the reference host"
((failed == 0 && passed > 0))

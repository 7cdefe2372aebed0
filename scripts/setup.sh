#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (Pd, Gem and Xvfb
# for the test inside a real host); a prepared machine pays only for the dpkg
# check.
set -euo pipefail
# clang with its sanitizer and fuzzer runtimes: the fuzzers and the
# thread-sanitizer build; llvm for the sanitizers' symbolizer.
packages=(cmake make g++ g++-multilib libgtest-dev libbenchmark-dev libpng-dev qemu-user
  puredata-core gem xvfb libgl1-mesa-dri g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix wine64
  clang libclang-rt-dev llvm)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

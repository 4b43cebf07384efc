#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Tessaro need.
# Quick when everything is present: it only calls apt when a package is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git ccache
  qt6-base-dev libgl-dev
  librtmidi-dev libasound2-dev jackd2 libjack-jackd2-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libjpeg62-turbo-dev
  ola libola-dev
  clang libclang-rt-14-dev
  xvfb xauth
  g++-mingw-w64-x86-64 wine64 nsis dpkg-dev
  gdb
)
if [[ "${1:-}" == "--print" ]]; then printf '%s\n' "${packages[@]}"; exit 0; fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
# No service starts on the way: the ola package would start the system's olad, whose Art-Net
# plugin sends to the network; the tests start an olad of their own.
policy=/usr/sbin/policy-rc.d
if [[ ! -e $policy ]]; then
  printf '#!/bin/sh\nexit 101\n' | "${sudo_cmd[@]}" tee "$policy" >/dev/null
  "${sudo_cmd[@]}" chmod 755 "$policy"
  trap '"${sudo_cmd[@]}" rm -f "$policy"' EXIT
fi
# jackd2, its headers and librtmidi-dev in one call: librtmidi-dev alone brings JACK 1
# libraries that a later jackd2 install would remove together with librtmidi-dev.
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"

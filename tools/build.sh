#!/usr/bin/env bash
# Configures and builds one build folder: tools/build.sh <folder> [cmake options...]
# Without options it builds optimised code without debug info (-O1): the run and test
# commands share the folder `build`, and this keeps a clean build of it short.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tools/compiler-cache.sh"
dir=$1; shift
[[ $# -eq 0 ]] && set -- -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -DNDEBUG"
cmake -S "$root" -B "$root/$dir" -G Ninja "$@" >/dev/null
cmake --build "$root/$dir" --parallel "$(nproc)"

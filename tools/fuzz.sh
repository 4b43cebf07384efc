#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, build folder build-fuzz) and runs each one on a
# temporary copy of its seed corpus, so a run never writes into the repository.
#   tools/fuzz.sh [seconds per target, default 15] [target names...]
# Targets run side by side, one a core. A crash leaves its input in the printed folder and
# makes the script fail.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-15}
shift || true
build=$root/build-fuzz

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTESSARO_FUZZ=ON -DTESSARO_WITH_QT=OFF -DTESSARO_WITH_RTMIDI=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target fuzzers

work=$(mktemp -d /tmp/tessaro-fuzz-XXXXXX)
targets=("$@")
if [[ ${#targets[@]} -eq 0 ]]; then
  for dir in "$root"/fuzz/*/; do
    name=$(basename "$dir")
    [[ -x $build/fuzz/$name/fuzz_$name ]] && targets+=("$name")
  done
fi

# One target a core at a time: each fuzzer runs on one thread.
run_target() {
  local name=$1 log=$work/$1/log
  if ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
     "$build/fuzz/$name/fuzz_$name" "$work/$name/corpus" -max_total_time="$seconds" \
       -print_final_stats=1 -artifact_prefix="$work/$name/crashes/" >"$log" 2>&1; then
    echo ok >"$work/$name/result"
  else
    echo FAILED >"$work/$name/result"
  fi
}
jobs_at_once=$(nproc)
for name in "${targets[@]}"; do
  mkdir -p "$work/$name/corpus" "$work/$name/crashes"
  cp "$root/fuzz/$name/corpus/"* "$work/$name/corpus/"
  while (($(jobs -rp | wc -l) >= jobs_at_once)); do wait -n || true; done
  run_target "$name" &
done
wait

failed=0
for name in "${targets[@]}"; do
  log=$work/$name/log
  result=$(cat "$work/$name/result" 2>/dev/null || echo FAILED)
  [[ $result == ok ]] || failed=1
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  echo "fuzz_$name: $result, ${runs:-?} executions in ${seconds}s"
  if [[ $result != ok ]]; then
    grep -E "ERROR|FUZZ_CHECK|SUMMARY|Test unit written" "$log" | head -20 || true
    echo "  log and crashing input: $work/$name"
  fi
done
[[ $failed -eq 0 ]] && rm -rf "$work"
exit $failed

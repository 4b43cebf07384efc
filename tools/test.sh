#!/usr/bin/env bash
# Builds and runs every test. Installs what it needs first.
#   normal build and tests; the same under AddressSanitizer + UBSan; MIDI and link tests
#   under ThreadSanitizer; each fuzz target briefly on its seeds; Windows build under Wine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/install-deps.sh"
. "$root/tools/compiler-cache.sh"
cd "$root"
export QT_QPA_PLATFORM=offscreen

times=()
step_start=0
step_name=
step() {  # step <name>: ends the previous step's clock, prints the header of the next
  finish_step
  step_name=$1
  step_start=$SECONDS
  echo
  echo "==================== $step_name ===================="
}
finish_step() {
  [[ -z $step_name ]] && return 0
  times+=("$(printf '%5ds  %s' $((SECONDS - step_start)) "$step_name")")
  echo "---- $step_name: $((SECONDS - step_start)) s"
  step_name=
}
# Qt for mingw, when it is built in the background (below): ended with the run.
win_deps_pid=
end_win_deps() {
  [[ -n $win_deps_pid ]] && kill -0 "$win_deps_pid" 2>/dev/null && kill -- -"$win_deps_pid" 2>/dev/null
  return 0
}
# The times so far are printed however the run ends, a failed step included.
summary() {
  local rc=$?
  end_win_deps
  finish_step
  echo
  echo "==================== step times ===================="
  printf '%s\n' "${times[@]}"
  return $rc
}
trap summary EXIT

# JACK servers of earlier runs that were killed leave entries behind in JACK's registry.
tools/jack-registry.sh

windows=false
[[ -x /usr/lib/wine/wine64 ]] && command -v x86_64-w64-mingw32-g++-posix >/dev/null && windows=true
# A machine without the Windows libraries (Qt for mingw, a long build) builds them beside the
# Linux steps at idle priority: it takes only the CPU time those steps leave unused (their
# configure runs, links, tests that wait). The Windows step then waits for what is left.
win_deps_log=$root/build-win/windows-deps.log
if $windows && ! tools/wine/build-qt.sh --built; then
  echo "Qt for mingw is not built on this machine: building it beside the Linux steps (log: $win_deps_log)"
  mkdir -p "$(dirname "$win_deps_log")"
  # A process group of its own (job control), so that it and its compilers can be ended
  # together. Not a session of its own: the kernel shares the CPU equally between sessions
  # (autogroups), whatever the priority of each process inside.
  set -m
  chrt --idle 0 tools/wine/build-qt.sh >"$win_deps_log" 2>&1 &
  win_deps_pid=$!
  set +m
fi

# The tests of a JACK server that ends and comes back run apart. A client that closes has
# libjack cancel its notification thread at any instruction; when that thread was just
# taking in another client (of any process), a lock of libjack's stays held for good and the
# next jack_client_open in the process waits forever. These tests open and close clients
# while servers start and stop, and hung there about once in 30 runs on a loaded machine.
# A run that hangs prints the stacks of its processes after 60 s
# (tests/support/hang_report.cpp) and is tried once more.
jack_restarts='JackServerEnd|JackServerRestart'
run_tests() {
  ctest --test-dir "$1" --output-on-failure --timeout 300 -j2 -E "$jack_restarts"
  TESSARO_HANG_REPORT_SECONDS=60 ctest --test-dir "$1" -R "$jack_restarts" \
    --output-on-failure --timeout 300 --repeat until-pass:2
}

step "build and test"
tools/build.sh build
run_tests build

step "all tests under AddressSanitizer + UndefinedBehaviorSanitizer"
# Child processes (the LJ stand-in, JACK clients) inherit these; leaks are checked in each.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=0
export LSAN_OPTIONS=suppressions=$root/tools/sanitizers/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# -O1 and line tables only: a much quicker build that still gives stack traces with lines.
tools/build.sh build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" \
  -DTESSARO_ASAN=ON -DTESSARO_BUILD_BENCH=OFF
run_tests build-asan
unset ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS

step "MIDI, link and OLA tests under ThreadSanitizer"
# -O1 and line tables only, as for AddressSanitizer.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" -DTESSARO_TSAN=ON -DTESSARO_WITH_QT=OFF \
  -DTESSARO_BUILD_BENCH=OFF >/dev/null
cmake --build build-tsan --parallel "$(nproc)" --target midi_tests midi_jack_tests midi_presence_tests lj_link_tests ola_tests olad_tests
# Not the tests of a JACK server that ends and comes back (see run_tests): ThreadSanitizer's
# slower locks widen libjack's window, and they hung or aborted there too often to be tried.
ctest --test-dir build-tsan -L 'midi|link|ola' -E 'JackServerEnd|JackServerRestart' \
  --output-on-failure --timeout 300 -j2

step "fuzz targets, 15 s each on their seeds"
tools/fuzz.sh 15

if $windows; then
  step "Windows build, tests under Wine"
  if [[ -n $win_deps_pid ]]; then
    echo "waiting for Qt for mingw, built beside the Linux steps"
    if ! wait "$win_deps_pid"; then
      win_deps_pid=
      tail -n 40 "$win_deps_log"
      echo "building Qt for mingw failed: the whole log is $win_deps_log" >&2
      exit 1
    fi
    win_deps_pid=
    grep 'for mingw: built in' "$win_deps_log" || true
  fi
  tools/wine/test-windows.sh build-win
fi

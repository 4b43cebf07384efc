#!/usr/bin/env bash
# Builds the Windows libraries that tessaro.exe links: static Qt 6 (Core, Gui, Widgets, Test,
# the windows and offscreen platform plugins) and static libjpeg, both cross-compiled with
# mingw-w64 from Debian's own source packages (qt6-base, libjpeg-turbo).
#   tools/wine/build-qt.sh            builds or reuses; prints the install folder last
#   tools/wine/build-qt.sh --prefix   prints the install folder only (built or not)
#   tools/wine/build-qt.sh --built    succeeds when the install folder is complete
# The install folder lies outside the clone, named by the Qt version and a hash of this
# script's options, so every build folder and later run on the machine reuses it:
#   ${TESSARO_WIN_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tessaro}/qt-<version>-mingw-<hash>
# Qt's own tools (moc, uic, rcc) come from the host's qt6-base-dev-tools, so the Qt sources
# must be of the same upstream version. Build jobs: TESSARO_WIN_DEPS_JOBS, default 2.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
toolchain=$root/cmake/mingw-w64-x86_64.cmake

qt_source_version=$(dpkg-query -W -f='${source:Version}' qt6-base-dev-tools)
qt_version=${qt_source_version%%+*}
jpeg_source_version=$(dpkg-query -W -f='${source:Version}' libjpeg62-turbo-dev)

# Only what Tessaro uses. Debian's source lacks the tablet library's header (wintab.h), so
# no tablet events; direct2d stays on because the windows plugin's DirectWrite font
# database depends on it, but not the separate Direct2D platform plugin (direct2d1_1), a
# second build of the windows plugin. Tessaro decodes its JPEG itself, so Qt gets no JPEG
# plugin. The widgets, text formats and image formats Tessaro never shows are left out too;
# the input dialog stays (the Windows style uses it).
qt_options=(
  -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
  -DFEATURE_network=OFF -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_opengl=OFF
  -DINPUT_opengl=no -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF
  -DFEATURE_tabletevent=OFF -DFEATURE_jpeg=OFF -DFEATURE_vulkan=OFF
  -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_pcre2=OFF
  -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_freetype=OFF
  -DFEATURE_testlib=ON -DFEATURE_widgets=ON -DFEATURE_gui=ON
  -DFEATURE_direct2d1_1=OFF
  -DFEATURE_graphicsview=OFF -DFEATURE_graphicseffect=OFF -DFEATURE_mdiarea=OFF -DFEATURE_dockwidget=OFF
  -DFEATURE_calendarwidget=OFF -DFEATURE_datetimeedit=OFF -DFEATURE_keysequenceedit=OFF
  -DFEATURE_fontcombobox=OFF -DFEATURE_fontdialog=OFF -DFEATURE_colordialog=OFF -DFEATURE_wizard=OFF
  -DFEATURE_dial=OFF -DFEATURE_lcdnumber=OFF -DFEATURE_splashscreen=OFF -DFEATURE_toolbox=OFF
  -DFEATURE_columnview=OFF -DFEATURE_datawidgetmapper=OFF -DFEATURE_undoview=OFF
  -DFEATURE_commandlinkbutton=OFF -DFEATURE_textbrowser=OFF -DFEATURE_errormessage=OFF
  -DFEATURE_syntaxhighlighter=OFF -DFEATURE_progressdialog=OFF -DFEATURE_scroller=OFF
  -DFEATURE_pdf=OFF -DFEATURE_textodfwriter=OFF -DFEATURE_textmarkdownreader=OFF
  -DFEATURE_textmarkdownwriter=OFF -DFEATURE_movie=OFF -DFEATURE_systemtrayicon=OFF
  -DFEATURE_undocommand=OFF -DFEATURE_gif=OFF -DFEATURE_ico=OFF
  -DFEATURE_jalalicalendar=OFF -DFEATURE_islamiccivilcalendar=OFF -DFEATURE_hijricalendar=OFF
  -DFEATURE_sharedmemory=OFF -DFEATURE_systemsemaphore=OFF
)
# No SIMD: it needs nasm, and the one picture Tessaro decodes is small.
jpeg_options=(
  -DCMAKE_BUILD_TYPE=Release -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF
  -DWITH_TURBOJPEG=OFF -DWITH_JPEG8=OFF -DCMAKE_INSTALL_LIBDIR=lib
)

hash=$({
  printf '%s\n' "$qt_source_version" "$jpeg_source_version" "${qt_options[@]}" "${jpeg_options[@]}"
  cat "$toolchain"
} | sha256sum | cut -c1-12)
cache=${TESSARO_WIN_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tessaro}
prefix=$cache/qt-$qt_version-mingw-$hash

if [[ "${1:-}" == "--prefix" ]]; then echo "$prefix"; exit 0; fi
if [[ "${1:-}" == "--built" ]]; then [[ -f "$prefix/.complete" ]]; exit; fi

mkdir -p "$cache"
exec 9>"$prefix.lock"
flock 9
if [[ -f "$prefix/.complete" ]]; then
  echo "Qt $qt_version for mingw: reused $prefix (built in $(cat "$prefix/.complete"))" >&2
  echo "$prefix"
  exit 0
fi

started=$(date +%s)
work=$prefix.work
# An unfinished build of the same options (an interrupted run) goes on where it stopped.
rm -rf "$prefix"
mkdir -p "$work"

# Sources through apt's source client, with a private apt state: deb-src entries for the
# Debian suites this machine already takes its packages from, read from apt's own policy.
fetch_sources() {
  apt_dir=$work/apt
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/parts"
  keyring=/usr/share/keyrings/debian-archive-keyring.gpg
  signed_by=""
  [[ -f $keyring ]] && signed_by="[signed-by=$keyring] "
  apt-cache policy | awk -v sb="$signed_by" '
    /^ *[0-9]+ [a-z]+:\/\/[^ ]+ [^ ]+\/[^ ]+ [^ ]+ Packages$/ { split($3, sc, "/"); line = "deb-src " sb $2 " " sc[1] " " sc[2]; next_is_release = 1; next }
    next_is_release && /release/ { if ($0 ~ /o=Debian/) print line; next_is_release = 0 }
  ' | sort -u >"$apt_dir/sources.list"
  [[ -s "$apt_dir/sources.list" ]] || { echo "no Debian suite found in apt's sources" >&2; exit 1; }
  echo "source entries:" >&2
  cat "$apt_dir/sources.list" >&2
  apt_private=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/parts"
    -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o "Dir::State::status=/var/lib/dpkg/status")
  [[ $(id -u) -eq 0 ]] && apt_private+=(-o APT::Sandbox::User=root)
  apt-get "${apt_private[@]}" -q update >&2

  fetch_source() { # <source package> <version wanted>: the exact version, else the newest of its upstream
    local package=$1 version=$2
    if ! (cd "$work" && apt-get "${apt_private[@]}" -q source --only-source "$package=$version" >&2); then
      echo "$package $version is no longer served; taking the newest of upstream ${version%%-*}" >&2
      local upstream=${version#*:}
      upstream=${upstream%%[-+]*}
      local newest
      newest=$(apt-cache "${apt_private[@]}" showsrc "$package" | awk '/^Version:/ { print $2 }' |
        grep -E "^([0-9]+:)?$upstream[-+]" | sort -V | tail -1 || true)
      [[ -n $newest ]] || { echo "no $package source of upstream $upstream" >&2; exit 1; }
      (cd "$work" && apt-get "${apt_private[@]}" -q source --only-source "$package=$newest" >&2)
    fi
  }
  fetch_source libjpeg-turbo "$jpeg_source_version"
  fetch_source qt6-base "$qt_source_version"
}
if [[ -f "$work/.sources-ready" ]]; then
  echo "going on with the unfinished build in $work" >&2
else
  find "$work" -mindepth 1 -maxdepth 1 -exec rm -rf {} +
  fetch_sources
  touch "$work/.sources-ready"
fi
jpeg_src=$(find "$work" -maxdepth 1 -type d -name 'libjpeg-turbo-*' | head -1)
qt_src=$(find "$work" -maxdepth 1 -type d -name 'qt6-base-*' | head -1)

jobs=${TESSARO_WIN_DEPS_JOBS:-2}
# libjpeg-turbo takes a relative library folder as relative to the working directory.
cmake -S "$jpeg_src" -B "$work/build-jpeg" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_INSTALL_PREFIX="$prefix" "${jpeg_options[@]}" -DCMAKE_INSTALL_LIBDIR="$prefix/lib" >&2
cmake --build "$work/build-jpeg" --parallel "$jobs" >&2
cmake --install "$work/build-jpeg" >&2
echo "libjpeg for mingw built in $(($(date +%s) - started)) s" >&2

cmake -S "$qt_src" -B "$work/build-qt" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_INSTALL_PREFIX="$prefix" "${qt_options[@]}" >&2
cmake --build "$work/build-qt" --parallel "$jobs" >&2
cmake --install "$work/build-qt" >&2

for lib in libjpeg.a libQt6Widgets.a libQt6Test.a plugins/platforms/libqwindows.a plugins/platforms/libqoffscreen.a; do
  [[ -f "$prefix/lib/$lib" || -f "$prefix/$lib" ]] || { echo "build-qt: $lib was not installed" >&2; exit 1; }
done
took=$(($(date +%s) - started))
printf '%d min %d s on %s\n' $((took / 60)) $((took % 60)) "$(date -u +%F)" >"$prefix/.complete"
rm -rf "$work"
echo "Qt $qt_version for mingw: built in $((took / 60)) min $((took % 60)) s into $prefix" >&2
echo "$prefix"

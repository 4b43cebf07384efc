# Sourced by the build scripts: compiles through ccache, so a later build of the same sources
# on this machine (another clone, another build folder) takes the objects it already made.
# Paths below the clone are taken as relative, so clones in other folders share the objects.
if command -v ccache >/dev/null; then
  export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
  export CCACHE_NOHASHDIR=1 CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-8G}
  # Precompiled headers (ui/'s): their defines and time macros are not checked again in each
  # file that uses one; no source uses __DATE__ or __TIME__.
  export CCACHE_SLOPPINESS=pch_defines,time_macros
fi

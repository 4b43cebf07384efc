/*
 * Stands in for the Qt loop in builds without Qt: it reports and returns false.
 */
#include <cstdio>

#include "tools/ljsim/sim_run.h"

namespace tessaro::ljsim {

bool RunWithWindow(SimContext&, int, char**) {
    std::fprintf(stderr, "tessaro-ljsim: built without Qt, --window is not available\n");
    return false;
}

}  // namespace tessaro::ljsim

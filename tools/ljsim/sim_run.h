#pragma once
// The stand-in's two event loops: plain (poll) and with its Qt window.

#include "platform/link/socket_window_messages.h"
#include "tools/ljsim/sim_signals.h"
#include "tools/ljsim/stand_in.h"

namespace tessaro::ljsim {

struct SimContext {
    platform::link::SocketWindowMessages& link;
    StandIn& stand_in;
    SimSignals& signals;
};

// Both return when SIGTERM or SIGINT arrives.
void RunPlain(SimContext& context);
// Only in builds with Qt; returns false there when no window can be opened.
bool RunWithWindow(SimContext& context, int argc, char** argv);

}  // namespace tessaro::ljsim

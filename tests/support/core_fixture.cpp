/*
 * Builds an action record for the core tests by assigning each of the six texts to its field of a
 * value-initialized TActionRec.
 */
#include "tests/support/core_fixture.h"

namespace tessaro::testing {

TActionRec Action(std::string_view kind, std::string_view command, std::string_view object,
                  std::string_view state, std::string_view number, std::string_view caption) {
    TActionRec action{};
    action.kind.assign(kind);
    action.command.assign(command);
    action.object.assign(object);
    action.state.assign(state);
    action.number.assign(number);
    action.caption.assign(caption);
    return action;
}

}  // namespace tessaro::testing

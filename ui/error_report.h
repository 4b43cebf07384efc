#pragma once
// The program's general error report for operator actions: an error that a core handler
// raises ends that handler and is shown to the operator; it never leaves a Qt slot.

#include <exception>
#include <functional>

#include "model/core.h"

namespace tessaro {

// Returns false when `handler` raised.
inline bool ReportErrors(Core& core, const std::function<void()>& handler) {
    try {
        handler();
        return true;
    } catch (const std::exception& error) {
        if (core.messages != nullptr) core.messages->ShowError(error.what());
        return false;
    }
}

}  // namespace tessaro

/*
 * Wraps every event delivery, so that an exception from a handler is shown to the operator instead
 * of ending the program.
 */
#include "ui/tessaro_application.h"

#include <exception>

namespace tessaro {

TessaroApplication::TessaroApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(kApplicationTitle);
}

bool TessaroApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        if (messages_ != nullptr) messages_->ShowError(e.what());
    } catch (...) {
        if (messages_ != nullptr) messages_->ShowError("Unknown error");
    }
    // A caught error counts as an unhandled event; with no report set, it is dropped silently.
    return false;
}

}  // namespace tessaro

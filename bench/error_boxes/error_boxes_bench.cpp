// What an error raised on every press costs the presses: 1,000 presses of a button whose
// action holds a bad number, each error shown through the operator's message boxes and the
// event loop run after each press as the program runs it, against 1,000 presses of the same
// button with a good number, measured in the same run. Also prints how many boxes are open
// and how many widgets exist afterwards.
//
// Goal: after the first, showing an error that repeats adds next to nothing to what raising
// it costs (the ratio "showing costs" near 1), and leaves one box. Raising the error itself
// (an exception through the Qt-linked program) costs more than a good press, which sends to
// no LJ here.

#include <QApplication>
#include <QMessageBox>
#include <chrono>
#include <cstdio>
#include <exception>

#include "dispatch/midiunit.h"
#include "dispatch/sendto_lj.h"
#include "model/core.h"
#include "platform/no_window_messages.h"
#include "ui/qt_operator_messages.h"

namespace tessaro {
namespace {

using Clock = std::chrono::steady_clock;

TActionRec CueAction(std::string_view number) {
    TActionRec action;
    action.kind.assign("lj");
    action.command.assign("execcmd");
    action.object.assign("cue");
    action.number.assign(number);
    return action;
}

struct Run {
    double ms;
    double first_ms;  // the first press alone (for a bad number: opening the box)
    int boxes;
    qsizetype widgets;
};

// Errors raised and caught but not shown: what the error itself costs a press.
class Unshown : public OperatorMessages {
  public:
    void ShowError(const std::string&) override { ++count; }
    void ShowErrorBox(const std::string&, const std::string&) override { ++count; }
    void ShowInfo(const std::string&) override {}
    long count = 0;
};

Run Presses(std::string_view number, int count, bool shown = true) {
    Core core;
    platform::NoWindowMessages windows;
    LjLink lj(core, windows);
    QtOperatorMessages on_screen;
    Unshown unshown;
    OperatorMessages& messages = shown ? static_cast<OperatorMessages&>(on_screen) : unshown;
    core.lj = &lj;
    core.messages = &messages;
    core.device.buttons.count = 2;
    core.device.button(1) = {176, 73, {}};
    core.show.button(1, 1).press_action = CueAction(number);
    // The same screen for both: one box open from the start, so the baseline's event loop
    // has a window to look after too.
    on_screen.ShowInfo("Show starts");

    const auto start = Clock::now();
    auto after_first = start;
    for (int i = 0; i < count; ++i) {
        if (i == 1) after_first = Clock::now();
        try {
            HandleMidiEvent(core, 176, 73, 127);
        } catch (const std::exception& e) {
            messages.ShowError(e.what());
        }
        QCoreApplication::processEvents();
    }
    const auto end = Clock::now();
    const double ms = std::chrono::duration<double, std::milli>(end - after_first).count();
    const double first_ms = std::chrono::duration<double, std::milli>(after_first - start).count();
    int boxes = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) ++boxes;
    }
    const qsizetype widgets = QApplication::allWidgets().size();
    --boxes;  // the one opened before the presses
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMessageBox*>(w)) delete w;
    }
    return {ms, first_ms, boxes, widgets};
}

}  // namespace
}  // namespace tessaro

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    constexpr int kPresses = 1000;
    tessaro::Presses("1", 50);  // warm-up
    tessaro::Presses("x1", 2);  // the first box of the process also loads fonts and style
    const tessaro::Run good = tessaro::Presses("1", kPresses);
    const tessaro::Run bad = tessaro::Presses("x1", kPresses);
    const tessaro::Run raised = tessaro::Presses("x1", kPresses, false);
    std::printf("first press: good %.2f ms, bad %.2f ms (opens the box)\n", good.first_ms,
                bad.first_ms);
    std::printf("%d more presses, good number (baseline): %.2f ms\n", kPresses - 1, good.ms);
    std::printf("%d more presses, bad number:             %.2f ms  ratio %.1f\n", kPresses - 1,
                bad.ms, bad.ms / good.ms);
    std::printf("%d more presses, bad number, error not shown: %.2f ms; showing costs ratio %.2f\n",
                kPresses - 1, raised.ms, bad.ms / raised.ms);
    std::printf("boxes open after the bad presses: %d; widgets: %lld (baseline %lld)\n", bad.boxes,
                static_cast<long long>(bad.widgets), static_cast<long long>(good.widgets));
    return 0;
}

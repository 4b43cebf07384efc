#pragma once
// The operator's message boxes. None is modal, so MIDI input and the timers keep running
// while a box is open.
//
// A message that repeats while its box is still open gets no second box: the open one counts
// it. Counting is a lookup and an increment; the box's text catches up at most once per
// display frame, so an error raised on every press never slows the presses behind it.

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <string>
#include <vector>

#include "model/services.h"

class QMessageBox;

namespace tessaro {

class QtOperatorMessages : public OperatorMessages {
  public:
    QtOperatorMessages();
    ~QtOperatorMessages() override;
    QtOperatorMessages(const QtOperatorMessages&) = delete;
    QtOperatorMessages& operator=(const QtOperatorMessages&) = delete;

    void ShowError(const std::string& message) override;
    void ShowErrorBox(const std::string& text, const std::string& caption) override;
    void ShowInfo(const std::string& text) override;

    // Boxes opened so far; with WaitForBoxesSince, for the end of the program.
    long long Mark() const { return opened_; }
    // Runs the event loop until every box opened after `mark` is closed by the operator, so
    // that an error of the closing steps is read before the program ends.
    void WaitForBoxesSince(long long mark);

  private:
    struct Open {
        int icon;
        std::string caption;
        std::string text;
        long long serial;
        long long count;
        long long shown_count;
        QPointer<QMessageBox> box;
    };

    void Show(int icon, const std::string& caption, const std::string& text);
    void Refresh();  // brings counts up to date

    QObject context_;  // ends the boxes' connections with this object
    QTimer refresh_;
    std::vector<Open> open_;  // one per distinct message on screen
    long long opened_ = 0;
};

// A box's text for a message seen `count` times.
std::string CountedText(const std::string& text, long long count);

}  // namespace tessaro

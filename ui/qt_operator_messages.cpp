/*
 * Shows operator messages as non-modal boxes that delete themselves on close, and counts repeats
 * of a message whose box is still visible. Each box gets a serial from opened_, and its destroyed
 * signal removes its entry from open_. A single-shot timer writes changed counts into the box
 * texts. WaitForBoxesSince runs the event loop until the boxes newer than a mark are closed.
 */
#include "ui/qt_operator_messages.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <algorithm>

namespace tessaro {
namespace {

constexpr int kFrameMs = 16;

}  // namespace

std::string CountedText(const std::string& text, long long count) {
    // For example, a message seen 3 times gets "\n\n(3 times)" appended, while a count of 1 or
    // less returns the text unchanged.
    if (count <= 1) return text;
    return text + "\n\n(" + std::to_string(count) + " times)";
}

QtOperatorMessages::QtOperatorMessages() {
    // The timer is single-shot and is only started when it is idle, so any number of repeats
    // within one 16 ms frame cause a single Refresh.
    refresh_.setSingleShot(true);
    refresh_.setInterval(kFrameMs);
    QObject::connect(&refresh_, &QTimer::timeout, &context_, [this] { Refresh(); });
}

QtOperatorMessages::~QtOperatorMessages() = default;

void QtOperatorMessages::ShowError(const std::string& message) {
    Show(QMessageBox::Critical, QCoreApplication::applicationName().toStdString(), message);
}

void QtOperatorMessages::ShowErrorBox(const std::string& text, const std::string& caption) {
    Show(QMessageBox::Critical, caption, text);
}

void QtOperatorMessages::ShowInfo(const std::string& text) {
    Show(QMessageBox::Information, QCoreApplication::applicationName().toStdString(), text);
}

void QtOperatorMessages::Show(int icon, const std::string& caption, const std::string& text) {
    for (Open& open : open_) {
        // A box the operator has closed may not be deleted yet: it counts no more.
        if (open.icon == icon && open.text == text && open.caption == caption && open.box &&
            open.box->isVisible()) {
            ++open.count;
            if (!refresh_.isActive()) refresh_.start();
            return;
        }
    }
    auto* box =
        new QMessageBox(static_cast<QMessageBox::Icon>(icon), QString::fromStdString(caption),
                        QString::fromStdString(text), QMessageBox::Ok);
    box->setObjectName("message_box");
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    // Serials start at 1, so a Mark() taken before any box opens is 0 and every later box counts
    // as newer.
    const long long serial = ++opened_;
    // Connecting through context_ means this handler stops running once this object is destroyed.
    QObject::connect(box, &QObject::destroyed, &context_, [this, serial] {
        std::erase_if(open_, [serial](const Open& o) { return o.serial == serial; });
    });
    open_.push_back(Open{icon, caption, text, serial, 1, 1, box});
    box->show();
}

void QtOperatorMessages::Refresh() {
    for (Open& open : open_) {
        if (open.box && open.count != open.shown_count) {
            open.box->setText(QString::fromStdString(CountedText(open.text, open.count)));
            open.shown_count = open.count;
        }
    }
}

void QtOperatorMessages::WaitForBoxesSince(long long mark) {
    const auto waiting = [this, mark] {
        return std::any_of(open_.begin(), open_.end(), [mark](const Open& o) {
            return o.serial > mark && o.box && o.box->isVisible();
        });
    };
    // Refresh runs first, so pending counts appear before the loop starts waiting.
    Refresh();
    QEventLoop loop;
    while (waiting()) loop.processEvents(QEventLoop::WaitForMoreEvents);
}

}  // namespace tessaro

/*
 * Builds the page options tab: sixteen label fields that send each edit to the core, and an
 * "Active page" label with arrows that step the page. The core's notices drive the display back: a
 * page-label notice rewrites the fields at once, while a status-text notice only marks a frame
 * redraw that later calls ShowActivePage. Both show methods also run once at the end of
 * construction, so the tab starts in step with the core.
 */
#include "ui/page_options_tab.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "dispatch/commands.h"
#include "dispatch/page_labels.h"
#include "ui/error_report.h"
#include "ui/latin1_text.h"
#include "ui/up_down.h"

namespace tessaro {
namespace {

QString FieldCaption(int page) {
    // As the window has always labelled them.
    return page == 15 ? QStringLiteral("Page 15:") : QStringLiteral("Page %1 :").arg(page);
}

}  // namespace

PageOptionsTab::PageOptionsTab(Core& core, QWidget* parent) : QWidget(parent), core_(core) {
    setObjectName("PageOptionsTab");

    auto* labels = new QGroupBox("Page label", this);
    auto* grid = new QGridLayout(labels);
    for (int page = 1; page <= kPageCount; ++page) {
        auto* edit = new QLineEdit(labels);
        // Two-digit numbering keeps the names sortable; for example, page 3 gives
        // "txt_page_label_03".
        edit->setObjectName(QStringLiteral("txt_page_label_%1").arg(page, 2, 10, QChar('0')));
        edit->setMaxLength(static_cast<int>(kLabelLimit));
        txt_page_label_[page - 1] = edit;
        // Two columns of eight.
        const int row = (page - 1) % 8;
        // Page 11 lands in row 2, with its label in column 2 and its edit in column 3.
        const int column = (page - 1) / 8 * 2;
        grid->addWidget(new QLabel(FieldCaption(page), labels), row, column);
        grid->addWidget(edit, row, column + 1);
        // textChanged also fires on a programmatic setText, which is why ShowPageLabels blocks
        // signals while it rewrites a field.
        connect(edit, &QLineEdit::textChanged, this, [this, page](const QString& text) {
            Run([&] { PageLabelChanged(core_, page, FromQt(text)); });
        });
    }

    auto* active = new QGroupBox("Active page", this);
    Label13_ = new QLabel(active);
    Label13_->setObjectName("Label13");
    UpDown1_ = new UpDown("UpDown1", active);
    auto* active_layout = new QHBoxLayout(active);
    active_layout->addWidget(Label13_, 1);
    active_layout->addWidget(UpDown1_);
    connect(UpDown1_, &UpDown::upClicked, this, [this] { Run([this] { PageUp(core_); }); });
    connect(UpDown1_, &UpDown::downClicked, this, [this] { Run([this] { PageDown(core_); }); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(labels);
    layout->addWidget(active);
    layout->addStretch();

    // The QPointer lets a notice that arrives after the tab is destroyed return without touching
    // it.
    core_.notices.subscribe([self = QPointer<PageOptionsTab>(this)](Changed what) {
        if (self == nullptr) return;
        if (what == Changed::PageLabels) self->ShowPageLabels();
        if (what == Changed::StatusTexts) self->active_page_redraw_.Mark();
    });
    ShowPageLabels();
    ShowActivePage();
}

void PageOptionsTab::Run(const std::function<void()>& handler) {
    ReportErrors(core_, handler);
}

void PageOptionsTab::ShowPageLabels() {
    for (int page = 1; page <= kPageCount; ++page) {
        QLineEdit* edit = txt_page_label_[page - 1];
        const QString text = ToQt(core_.page_label_fields[page - 1]);
        // Skipping equal text leaves the cursor of a field being typed in where it is, and the
        // blocker keeps the rewrite from going back into PageLabelChanged.
        if (edit->text() == text) continue;
        const QSignalBlocker blocker(edit);
        edit->setText(text);
    }
}

void PageOptionsTab::ShowActivePage() {
    const QString text = ToQt(core_.status.Label13);
    if (Label13_->text() != text) Label13_->setText(text);
}

}  // namespace tessaro

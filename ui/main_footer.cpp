/*
 * Lays out the credit line and two link labels in one row, held to the left by a trailing stretch.
 * When a link is clicked, the shell opens its matching target.
 */
#include "ui/main_footer.h"

#include <QHBoxLayout>
#include <QLabel>

#include "ui/link_label.h"
#include "ui/maker_links.h"

namespace tessaro {

MainFooter::MainFooter(platform::ShellOpen& shell, QWidget* parent)
    : QWidget(parent), shell_(shell) {
    setObjectName("MainFooter");
    auto* credit = new QLabel("Tessaro V2.1 by the Tessaro team -", this);
    credit->setObjectName("lbl_credit");
    lbl_mail_ = new LinkLabel(maker::kMailAddress, this);
    lbl_mail_->setObjectName("lbl_mail");
    auto* updates = new QLabel("- - - For Updates check:", this);
    updates->setObjectName("lbl_updates");
    lbl_web_ = new LinkLabel(maker::kWebAddress, this);
    lbl_web_->setObjectName("lbl_web");

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    for (QWidget* widget : {static_cast<QWidget*>(credit), static_cast<QWidget*>(lbl_mail_),
                            static_cast<QWidget*>(updates), static_cast<QWidget*>(lbl_web_)}) {
        layout->addWidget(widget);
    }
    layout->addStretch();

    connect(lbl_mail_, &LinkLabel::clicked, this, &MainFooter::lbl_mailClick);
    connect(lbl_web_, &LinkLabel::clicked, this, &MainFooter::lbl_webClick);
}

void MainFooter::lbl_mailClick() {
    // The label shows kMailAddress, but the shell opens kMailTarget, a separate constant from the
    // same header.
    shell_.Open(maker::kMailTarget);
}

void MainFooter::lbl_webClick() {
    // Likewise, the web link opens kWebTarget, not the displayed kWebAddress.
    shell_.Open(maker::kWebTarget);
}

}  // namespace tessaro

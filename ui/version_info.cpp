/*
 * Builds the Version Infos tool window: a read-only text view of the release history and a Close
 * button that only hides the window, so it can be shown again.
 */
#include "ui/version_info.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/version_history.h"

namespace tessaro {

Tfrm_version_info::Tfrm_version_info(QWidget* parent) : QWidget(parent, Qt::Tool) {
    setObjectName("Tfrm_version_info");
    setWindowTitle("Version Infos");
    auto* memo = new QPlainTextEdit(QString::fromLatin1(kVersionHistory), this);
    memo->setObjectName("Memo1");
    memo->setReadOnly(true);
    // The scroll bar stays visible even when the text fits.
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* close = new QPushButton("Close", this);
    close->setObjectName("BitBtn1");
    connect(close, &QPushButton::clicked, this, &QWidget::hide);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(memo);
    layout->addWidget(close, 0, Qt::AlignRight);
    resize(420, 360);
}

}  // namespace tessaro

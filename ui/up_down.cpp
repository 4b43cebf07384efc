/*
 * Builds the two stacked arrow buttons and forwards each click as upClicked or downClicked.
 */
#include "ui/up_down.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace tessaro {

UpDown::UpDown(const QString& object_name, QWidget* parent) : QWidget(parent) {
    setObjectName(object_name);
    auto* layout = new QVBoxLayout(this);
    // With no margins or spacing, the pair packs into 18 by 24.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    up_ = new QToolButton(this);
    up_->setObjectName("up");
    up_->setArrowType(Qt::UpArrow);
    down_ = new QToolButton(this);
    down_->setObjectName("down");
    down_->setArrowType(Qt::DownArrow);
    for (QToolButton* button : {up_, down_}) {
        // A held button keeps emitting clicked, so the owner sees one step per repeat.
        button->setAutoRepeat(true);
        button->setFixedSize(18, 12);
        layout->addWidget(button);
    }
    connect(up_, &QToolButton::clicked, this, &UpDown::upClicked);
    connect(down_, &QToolButton::clicked, this, &UpDown::downClicked);
}

}  // namespace tessaro

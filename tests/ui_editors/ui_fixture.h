#pragma once
// A core on recording doubles and helpers to find the widgets by their control names.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMimeData>
#include <QString>
#include <QWidget>
#include <memory>

#include "tests/support/core_fixture.h"

namespace tessaro::testing {

template <typename T>
T* Find(QWidget* root, const QString& name) {
    T* widget = root->findChild<T*>(name);
    if (widget == nullptr) ADD_FAILURE() << "no widget " << name.toStdString();
    return widget;
}

// Sends a drag enter with `mime` to `target`; returns whether the target takes it.
bool DragEnter(QWidget* target, QMimeData* mime);
// Drag enter, then drop when taken; returns whether the drop was taken.
bool DragAndDrop(QWidget* target, QMimeData* mime);
// Clicks the up or down arrow of an up/down control `count` times.
void ClickArrow(QWidget* root, const QString& updown, bool up, int count = 1);

}  // namespace tessaro::testing

/*
 * Writes and reads the marker an action drag carries: the custom format holds only a word naming
 * the kind of control that started the drag. When the toolkit reports the source object, that
 * object is checked instead of the word.
 */
#include "ui/action_drag.h"

#include <QAbstractItemView>
#include <QDrag>
#include <QLineEdit>
#include <QMimeData>

namespace tessaro {
namespace {

const QByteArray kEditField = "edit";
const QByteArray kList = "list";

}  // namespace

QMimeData* MakeActionMime(DragSourceKind kind) {
    auto* mime = new QMimeData;
    mime->setData(kActionMimeType, kind == DragSourceKind::List ? kList : kEditField);
    return mime;
}

bool AcceptsActionDrag(const QMimeData* mime, const QObject* source) {
    if (mime == nullptr || !mime->hasFormat(kActionMimeType)) return false;
    if (source != nullptr) {
        return qobject_cast<const QLineEdit*>(source) != nullptr ||
               qobject_cast<const QAbstractItemView*>(source) != nullptr;
    }
    // This is reached only when the source is unknown; any other payload, an empty one included,
    // is refused.
    const QByteArray kind = mime->data(kActionMimeType);
    return kind == kEditField || kind == kList;
}

void RunActionDrag(QWidget* source, QMimeData* mime) {
    auto* drag = new QDrag(source);
    drag->setMimeData(mime);
    drag->exec(Qt::CopyAction);
}

}  // namespace tessaro

#pragma once
// The drag that carries an action from a command list window to an action field. The
// action itself travels in the core's drag record, filled when the drag starts; the drag
// data only says that it is ours and which kind of control started it, since the drop
// targets accept drags from edit fields and lists only.

#include <QString>

class QMimeData;
class QObject;
class QWidget;

namespace tessaro {

inline const QString kActionMimeType = QStringLiteral("application/x-tessaro-action");

enum class DragSourceKind { EditField, List };

// New drag data for a drag started by a control of that kind.
QMimeData* MakeActionMime(DragSourceKind kind);

// Whether an action field takes this drag. `source` is the control that started it when
// the toolkit knows it (a drag inside this program), else null; then the kind carried in
// the data decides.
bool AcceptsActionDrag(const QMimeData* mime, const QObject* source);

// Runs the drag with `mime` (taken over) from `source` until it is dropped or abandoned.
void RunActionDrag(QWidget* source, QMimeData* mime);

}  // namespace tessaro

#pragma once
// The open and save dialogs of "Load Tessaro file" and "Save Tessaro file". Both add the
// extension "tss" to a name typed without one, before the open dialog looks for the file.

#include <QString>

class QFileDialog;
class QWidget;

namespace tessaro {

inline constexpr char kShowFileNameFilter[] = "Tessaro File (*.tss)";

void SetUpShowFileDialog(QFileDialog& dialog, bool save);

// The chosen path, with its extension; empty when the operator cancelled.
QString ChooseShowFile(QWidget* parent, bool save);

}  // namespace tessaro

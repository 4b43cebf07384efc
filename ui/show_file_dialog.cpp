/*
 * Builds the load and save dialogs for show files and returns the chosen path: ChooseShowFile sets
 * a dialog up through SetUpShowFileDialog, runs it modally and then checks the name's extension.
 */
#include "ui/show_file_dialog.h"

#include <QFileDialog>
#include <QFileInfo>

namespace tessaro {

void SetUpShowFileDialog(QFileDialog& dialog, bool save) {
    dialog.setWindowTitle(save ? "Save Tessaro file" : "Load Tessaro file");
    dialog.setNameFilter(kShowFileNameFilter);
    dialog.setDefaultSuffix("tss");
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
}

QString ChooseShowFile(QWidget* parent, bool save) {
    QFileDialog dialog(parent);
    SetUpShowFileDialog(dialog, save);
    // Cancelling and an empty selection both give an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    QString path = dialog.selectedFiles().first();
    // A native dialog may hand the name back as typed.
    if (QFileInfo(path).suffix().isEmpty()) path += ".tss";
    return path;
}

}  // namespace tessaro

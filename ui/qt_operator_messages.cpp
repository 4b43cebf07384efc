#include "ui/qt_operator_messages.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace tessaro {
namespace {

void ShowBox(QMessageBox::Icon icon, const QString& caption, const std::string& text) {
    auto* box = new QMessageBox(icon, caption, QString::fromStdString(text), QMessageBox::Ok);
    box->setObjectName("message_box");
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

}  // namespace

void QtOperatorMessages::ShowError(const std::string& message) {
    ShowBox(QMessageBox::Critical, QCoreApplication::applicationName(), message);
}

void QtOperatorMessages::ShowErrorBox(const std::string& text, const std::string& caption) {
    ShowBox(QMessageBox::Critical, QString::fromStdString(caption), text);
}

void QtOperatorMessages::ShowInfo(const std::string& text) {
    ShowBox(QMessageBox::Information, QCoreApplication::applicationName(), text);
}

}  // namespace tessaro

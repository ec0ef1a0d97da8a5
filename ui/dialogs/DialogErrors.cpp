/*
 * Shows errors in a message box titled with the application's display name, and runs actions
 * behind a catch-all that turns any exception into reporter text.
 */
#include "ui/dialogs/DialogErrors.h"

#include <QApplication>
#include <QMessageBox>
#include <exception>

void ShowErrorBox(QWidget* parent, const std::string& message) {
    QMessageBox::critical(parent, QApplication::applicationDisplayName(),
                          QString::fromStdString(message));
}

bool RunGuarded(const TErrorReporter& report, const std::function<void()>& action) {
    try {
        action();
        return true;
    } catch (const std::exception& e) {
        report(e.what());
    } catch (...) {
        // A non-std exception carries no text, so a fixed message is reported.
        report("Unknown error");
    }
    return false;
}

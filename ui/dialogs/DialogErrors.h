#pragma once
// How the dialogs report an error that reached one of their event handlers:
// exceptions never cross Qt's event loop. The handler is caught at its
// boundary and the error's text goes to the dialog's error reporter, which
// by default shows it in a message box; the dialog stays usable.
#include <functional>
#include <string>

class QWidget;

// Receives the text of an error (what() of the exception, UTF-8).
using TErrorReporter = std::function<void(const std::string& message)>;

// The default reporter: a critical message box over parent with the text.
void ShowErrorBox(QWidget* parent, const std::string& message);

// Runs action; an exception it throws is given to report instead of
// propagating. Returns true when action finished without an exception.
bool RunGuarded(const TErrorReporter& report, const std::function<void()>& action);

#pragma once
// The application object. Its one addition to QApplication: no exception
// ever crosses Qt's event loop. The windows catch at their handlers; an
// exception that escapes anyway is shown in a message box with its text
// and the event counts as handled.
#include <QApplication>

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

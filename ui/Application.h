#pragma once
// The application object. Its one addition to QApplication: no exception
// ever crosses Qt's event loop. The windows catch at their handlers; an
// exception that escapes anyway is shown in a message box with its text
// and the event counts as handled. It also carries the program's icon and
// has Qt's own dialogs (colour and font choosers, context menus) speak
// Russian like the rest of the program.
#include <QApplication>
#include <QString>

// Installs Qt's Russian translations ("qtbase_ru.qm") from the folder.
// Returns false, changing nothing, when the file is missing or unreadable.
bool InstallQtTranslations(const QString& folder);

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

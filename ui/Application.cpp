/*
 * Names the program, sets its icon and tries to load Qt's Russian translations from Qt's own
 * translation folder. Its notify override wraps every event delivery: an exception that escapes is
 * shown in a critical message box, and the event then counts as handled.
 */
#include "ui/Application.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>
#include <exception>

#include "ui/Glyphs.h"

bool InstallQtTranslations(const QString& folder) {
    // Parented to the application so it lives as long as the application; a failed load deletes it
    // at once.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"),
                          QStringLiteral("_"), folder)) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Velmora"));
    setWindowIcon(ProgramIcon());
    // Without the file Qt's own dialogs simply stay in English.
    InstallQtTranslations(QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    QString error;
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    } catch (...) {
        error = QStringLiteral("Unknown error");
    }
    QMessageBox::critical(activeWindow(), QStringLiteral("Velmora"), error);
    return true;
}

/*
 * Builds the read-only manual window: a text browser holding the Markdown manual and a button row
 * whose "Готово" accepts the dialog. ManualText loads the text from the program's resources, turns
 * each "label: value" line of locations into a list item and puts the list in place of the marker
 * "@FILES_IN_USE@". SetLocations renders that text into the browser again, and ShowModal returns
 * to the top before running the modal loop.
 */
#include "ui/dialogs/FormManualImpl.h"

#include <QBoxLayout>
#include <QFile>
#include <QPushButton>
#include <QStringList>
#include <QTextBrowser>

TFormManual::TFormManual(QWidget* parent) : QDialog(parent) {
    setObjectName("FormManual");
    setWindowTitle(QString::fromUtf8("Руководство"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(560, 480);

    Text = new QTextBrowser(this);
    Text->setObjectName("Text");
    Text->setReadOnly(true);
    // Clicking a link inside the manual does not make the browser follow it.
    Text->setOpenLinks(false);
    Text->setMarkdown(ManualText());
    Text->setAccessibleName(QString::fromUtf8("Руководство"));
    Text->setAccessibleDescription(QString::fromUtf8("Текст руководства, только для чтения"));

    ButtonOk = new QPushButton(QString::fromUtf8("Готово"), this);
    ButtonOk->setObjectName("ButtonOk");
    ButtonOk->setDefault(true);
    ButtonOk->setAccessibleName(QString::fromUtf8("Готово"));
    ButtonOk->setAccessibleDescription(QString::fromUtf8("Закрывает руководство"));
    connect(ButtonOk, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ButtonOk);
    auto* column = new QVBoxLayout(this);
    column->addWidget(Text, 1);
    column->addLayout(buttons);
}

int TFormManual::ShowModal() {
    // Moving to the start makes every showing begin at the top, not where the last one was left.
    Text->moveCursor(QTextCursor::Start);
    Text->setFocus();
    return exec();
}

void TFormManual::SetLocations(const QString& locations) { Text->setMarkdown(ManualText(locations)); }

QString TFormManual::ManualText(const QString& locations) {
    // A static library's resources are registered by hand (see Pictures.cpp).
    static const bool registered = [] {
        Q_INIT_RESOURCE(manual);
        return true;
    }();
    (void)registered;
    QFile file(QStringLiteral(":/manual/manual.md"));
    // An unreadable resource gives an empty manual, not an error.
    if (!file.open(QIODevice::ReadOnly)) return QString();
    QString text = QString::fromUtf8(file.readAll());
    QStringList items;
    for (const QString& line : locations.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // "label: value"; a path as code, so that no character of it reads
        // as Markdown.
        const qsizetype colon = line.indexOf(QStringLiteral(": "));
        // For example "Журнал: C:\x\Chat.log" keeps "Журнал: " as the label and gets
        // "C:\x\Chat.log" as the value. A line without ": " is taken whole as the value, with no
        // label.
        QString value = colon < 0 ? line : line.mid(colon + 2);
        if (value.contains(QLatin1Char('/')) || value.contains(QLatin1Char('\\'))) {
            // A backtick inside the path would close the code span early, so each one becomes an
            // apostrophe.
            value.replace(QLatin1Char('`'), QLatin1Char('\''));
            value = QLatin1Char('`') + value + QLatin1Char('`');
        }
        items << QStringLiteral("- ") + (colon < 0 ? QString() : line.left(colon + 2)) + value;
    }
    // Every occurrence of the marker is replaced. With no locations at all, the manual points to
    // the help option instead.
    text.replace(QStringLiteral("@FILES_IN_USE@"),
                 items.isEmpty() ? QString::fromUtf8("(пути показывает `velmora --help`)") : items.join(QLatin1Char('\n')));
    return text;
}

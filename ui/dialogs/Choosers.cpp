/*
 * Implements the chooser interface with Qt's blocking colour and font dialogs; chosen is written
 * only when the person confirms.
 */
#include "ui/dialogs/Choosers.h"

#include <QColorDialog>
#include <QFontDialog>

TChoosers::~TChoosers() = default;

bool TQtChoosers::ChooseColor(QWidget* parent, const QColor& initial, QColor& chosen) {
    const QColor c = QColorDialog::getColor(initial, parent);
    // QColorDialog returns an invalid colour on cancel.
    if (!c.isValid()) return false;
    chosen = c;
    return true;
}

bool TQtChoosers::ChooseFont(QWidget* parent, const QFont& initial, QFont& chosen) {
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, initial, parent);
    if (!ok) return false;
    chosen = f;
    return true;
}

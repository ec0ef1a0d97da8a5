#pragma once
// The colour and font choosers of the options dialog, behind an interface so
// that tests can answer them without a blocking window.
#include <QColor>
#include <QFont>

class QWidget;

class TChoosers {
public:
    virtual ~TChoosers();
    // Asks for a colour, starting from initial. Returns false (and leaves
    // chosen alone) when the person cancels.
    virtual bool ChooseColor(QWidget* parent, const QColor& initial, QColor& chosen) = 0;
    // Asks for a font, starting from initial. Returns false (and leaves
    // chosen alone) when the person cancels. No size limits apply.
    virtual bool ChooseFont(QWidget* parent, const QFont& initial, QFont& chosen) = 0;
};

// Qt's own modal colour and font dialogs.
class TQtChoosers : public TChoosers {
public:
    bool ChooseColor(QWidget* parent, const QColor& initial, QColor& chosen) override;
    bool ChooseFont(QWidget* parent, const QFont& initial, QFont& chosen) override;
};

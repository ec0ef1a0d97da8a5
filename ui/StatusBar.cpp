#include "ui/StatusBar.h"

TStatusBar::TStatusBar(int count, QWidget* parent) : QFrame(parent) {
    for (int i = 0; i < count; ++i) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        Panels.push_back(label);
        Widths.push_back(50);
    }
    Arrange();
}

QString TStatusBar::PanelText(int index) const { return PanelLabel(index)->text(); }

void TStatusBar::SetPanelText(int index, const QString& text) { PanelLabel(index)->setText(text); }

int TStatusBar::PanelWidth(int index) const { return Widths.at(static_cast<std::size_t>(index)); }

void TStatusBar::SetPanelWidth(int index, int width) {
    Widths.at(static_cast<std::size_t>(index)) = width < 0 ? 0 : width;
    Arrange();
}

void TStatusBar::SetPanelLowered(int index, bool lowered) {
    PanelLabel(index)->setFrameStyle(lowered ? QFrame::Panel | QFrame::Sunken : QFrame::NoFrame);
}

void TStatusBar::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    if (OnResize) OnResize();
    Arrange();
}

void TStatusBar::Arrange() {
    int x = 0;
    for (std::size_t i = 0; i < Panels.size(); ++i) {
        Panels[i]->setGeometry(x, 2, Widths[i] - 2 > 0 ? Widths[i] - 2 : 0, height() - 3);
        x += Widths[i];
    }
}

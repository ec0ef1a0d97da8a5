/*
 * Lays out status panels left to right at their own widths and makes each one readable to screen
 * readers. The first bar built registers a factory that wraps every TStatusPanel in
 * TPanelAccessible, which offers the label's trimmed text as its value and as read-only text.
 * SetPanelText raises a text-update event with the old and new trimmed text, and width changes and
 * resizes re-run Arrange.
 */
#include "ui/StatusBar.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {
// A panel as a screen reader sees it: its name says what it is, its value
// and its text what it says now (the padding blank left out).
class TPanelAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit TPanelAccessible(QLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override {
        // Value carries the trimmed label text; the name and the description stay as the widget
        // reports them.
        if (t == QAccessible::Value) return Shown();
        return QAccessibleWidget::text(t);
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // Read-only text without a caret or selection.
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    // Offsets count in the trimmed text: for a label " Ready " characterCount is 5 and text(0, 5)
    // is "Ready".
    QString text(int start, int end) const override { return Shown().mid(start, end - start); }
    int characterCount() const override { return static_cast<int>(Shown().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* start, int* end) const override {
        *start = 0;
        *end = characterCount();
        return {};
    }

private:
    QString Shown() const { return static_cast<QLabel*>(widget())->text().trimmed(); }
};

QAccessibleInterface* PanelFactory(const QString& className, QObject* object) {
    // Only widgets of class TStatusPanel get this interface; returning nullptr leaves every other
    // object to Qt's defaults.
    if (className == QLatin1String("TStatusPanel") && object->isWidgetType())
        return new TPanelAccessible(static_cast<QLabel*>(object));
    return nullptr;
}
}  // namespace

void TStatusBar::InstallAccessibility() {
    // The static's initialiser runs once per process, so later bars do not register the factory
    // again.
    static const bool installed = [] {
        QAccessible::installFactory(PanelFactory);
        return true;
    }();
    (void)installed;
}

TStatusBar::TStatusBar(int count, QWidget* parent) : QFrame(parent) {
    InstallAccessibility();
    for (int i = 0; i < count; ++i) {
        auto* label = new TStatusPanel(this);
        label->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        Panels.push_back(label);
        Widths.push_back(50);
    }
    Arrange();
}

QString TStatusBar::PanelText(int index) const { return PanelLabel(index)->text(); }

void TStatusBar::SetPanelText(int index, const QString& text) {
    QLabel* label = PanelLabel(index);
    // An unchanged text raises no update event, so a screen reader does not repeat it.
    if (label->text() == text) return;
    const QString before = label->text().trimmed();
    label->setText(text);
    QAccessibleTextUpdateEvent changed(label, 0, before, text.trimmed());
    QAccessible::updateAccessibility(&changed);
}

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
    // OnResize runs first, so any widths it sets are in place for the final Arrange.
    if (OnResize) OnResize();
    Arrange();
}

void TStatusBar::Arrange() {
    int x = 0;
    for (std::size_t i = 0; i < Panels.size(); ++i) {
        // Panels start 2 pixels down and leave 2 pixels free on the right and 1 below. Widths 50
        // and 100 give panels at x 0 and 50 that are 48 and 98 wide, and a width of 2 or less
        // gives an empty panel.
        Panels[i]->setGeometry(x, 2, Widths[i] - 2 > 0 ? Widths[i] - 2 : 0, height() - 3);
        x += Widths[i];
    }
}

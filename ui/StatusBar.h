#pragma once
// A status bar of panels laid out left to right, each with its own width,
// text and bevel. The owner sizes the panels, usually from onResize.
//
// For a screen reader each panel keeps its accessible name (what it is, set
// by the owner) and offers its text as its value and as its text; a change
// of text raises a text update, so that the new state can be heard.
#include <QFrame>
#include <QLabel>
#include <functional>
#include <vector>

// One panel of the bar (its own class, so that QAccessible knows it).
class TStatusPanel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
};

class TStatusBar : public QFrame {
    Q_OBJECT
public:
    // count panels, all empty and 50 pixels wide.
    explicit TStatusBar(int count, QWidget* parent = nullptr);

    int PanelCount() const { return static_cast<int>(Panels.size()); }
    // index must lie in [0, PanelCount()).
    QString PanelText(int index) const;
    void SetPanelText(int index, const QString& text);
    int PanelWidth(int index) const;
    void SetPanelWidth(int index, int width);  // negative counts as 0
    void SetPanelLowered(int index, bool lowered);
    QLabel* PanelLabel(int index) const { return Panels.at(static_cast<std::size_t>(index)); }

    // Runs after every change of the bar's size.
    std::function<void()> OnResize;

protected:
    void resizeEvent(QResizeEvent* event) override;

    // Makes panels known to QAccessible (once per program; the bar's
    // constructor calls it).
    static void InstallAccessibility();

private:
    void Arrange();
    std::vector<QLabel*> Panels;
    std::vector<int> Widths;
};

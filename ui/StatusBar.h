#pragma once
// A status bar of panels laid out left to right, each with its own width,
// text and bevel. The owner sizes the panels, usually from onResize.
#include <QFrame>
#include <QLabel>
#include <functional>
#include <vector>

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

private:
    void Arrange();
    std::vector<QLabel*> Panels;
    std::vector<int> Widths;
};

#pragma once
// A list view for lists of millions of rows (TRecordListModel): it keeps
// nothing per row, so memory and the time rows take to come stay the same
// whatever the list's length. Qt's item views keep a size or position for
// every row (eight bytes or more, and a pass over all of them whenever rows
// come: a tenth of a second and some twenty megabytes for two million).
//
// Rows are one line each, of one height, with a line under each. Keys: Up,
// Down, PageUp, PageDown, Home, End (also with Ctrl), with Shift to select
// a range where ranges may be selected; Ctrl+A selects all there. Mouse:
// a click chooses a row, Shift and Ctrl extend or toggle. The wheel and the
// scroll bar scroll. A row's tooltip is the model's ToolTipRole. A screen
// reader hears the current row through the view's accessible description.
#include <QAbstractScrollArea>
#include <cstdint>
#include <map>

class TRecordListModel;

class TLongListView : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class TSelection { Single, Ranges };
    explicit TLongListView(TRecordListModel* model, QWidget* parent = nullptr);

    void SetSelectionMode(TSelection mode) { Mode = mode; }
    TRecordListModel* Model() const { return Rows; }

    int CurrentRow() const { return Current; }  // -1: none
    // Makes row current and shows it; select: it becomes the only row
    // selected, else the selection stays.
    void SetCurrentRow(int row, bool select = true);
    bool IsSelected(int row) const;
    bool HasSelection() const { return !Selected.empty(); }
    // The selected rows as ranges [first, last], in order.
    const std::map<int, int>& Selection() const { return Selected; }
    void SelectRow(int row);  // adds it to the selection
    void ClearSelection();
    int RowHeight() const;
    // The first row on screen.
    int TopRow() const;

signals:
    void CurrentChanged(int row);
    void SelectionChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    int RowAt(int y) const;
    int VisibleRows() const;
    void UpdateScrollBar();
    void MoveTo(int row, Qt::KeyboardModifiers modifiers);
    void SelectRange(int first, int last);
    void Announce();

    TRecordListModel* Rows;
    TSelection Mode = TSelection::Single;
    int Current = -1;
    int Anchor = -1;             // where a Shift selection begins
    std::map<int, int> Selected;  // first -> last, disjoint, not touching
    int ShownRows = 1;            // VisibleRows when the scroll bar was last set
};

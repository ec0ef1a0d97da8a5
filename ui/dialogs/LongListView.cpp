/*
 * Draws and drives a scrolling list of TRecordListModel rows while keeping only the current row,
 * an anchor and the selected ranges. The vertical scroll bar's value is the top row's number, so
 * scrolling is in whole rows, and painting walks down from TopRow until the viewport is full,
 * asking the model for each drawn row's text. Keys and clicks without Ctrl alone go through
 * MoveTo, which extends a Shift range, moves without choosing under Ctrl, or selects just the row.
 * It ends in SetCurrentRow, which scrolls the row into view and tells a screen reader. A model
 * reset clears all of that state; inserted rows only widen the scroll range.
 */
#include "ui/dialogs/LongListView.h"

#include <QAccessible>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QToolTip>
#include <algorithm>

#include "ui/dialogs/RecordListModel.h"

TLongListView::TLongListView(TRecordListModel* model, QWidget* parent) : QAbstractScrollArea(parent), Rows(model) {
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(1);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
    // Row numbers after a reset name other records, so the current row, anchor and selection are
    // dropped, listeners hear that nothing is current, and the view goes back to the top.
    connect(Rows, &QAbstractItemModel::modelReset, this, [this] {
        Current = Anchor = -1;
        Selected.clear();
        UpdateScrollBar();
        verticalScrollBar()->setValue(0);
        viewport()->update();
        emit SelectionChanged();
        emit CurrentChanged(-1);
    });
    connect(Rows, &QAbstractItemModel::rowsInserted, this, [this] {
        UpdateScrollBar();
        viewport()->update();
    });
    // The screen reader is told again only when the current row's text may have changed, e.g. when
    // its page has just been read.
    connect(Rows, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& first, const QModelIndex& last) {
        viewport()->update();
        if (Current >= first.row() && Current <= last.row()) Announce();
    });
}

// E.g. a font 14 pixels high gives rows of 20: 19 for the item and 1 for the line under it.
int TLongListView::RowHeight() const { return fontMetrics().height() + 6; }

// At least one, so a page step is never zero even when the viewport is shorter than a row.
int TLongListView::VisibleRows() const { return std::max(1, viewport()->height() / RowHeight()); }

int TLongListView::TopRow() const { return verticalScrollBar()->value(); }

// E.g. top row 100, rows 20 high, y 45: row 102. The y check is needed because a small negative y
// divides toward zero and would hit the top row.
int TLongListView::RowAt(int y) const {
    const int row = TopRow() + y / RowHeight();
    return y >= 0 && row < Rows->rowCount() ? row : -1;
}

void TLongListView::UpdateScrollBar() {
    // The current row stays in view when the view gets shorter: the label
    // under the list grows with the block made current, so the current row
    // moved to at the bottom would otherwise end up below it.
    const bool shown = Current >= 0 && Current >= TopRow() && Current < TopRow() + ShownRows;
    // ShownRows still holds the count from before the resize, so shown above was judged against
    // what was on screen then.
    ShownRows = VisibleRows();
    verticalScrollBar()->setPageStep(ShownRows);
    // E.g. 1000 rows with 25 shown: values 0 to 975, so the last page is full.
    verticalScrollBar()->setRange(0, std::max(0, Rows->rowCount() - ShownRows));
    // E.g. current 120, top 100, shown falling from 25 to 15: the value becomes 106, putting row
    // 120 on the bottom line.
    if (shown && Current >= TopRow() + ShownRows) verticalScrollBar()->setValue(Current - ShownRows + 1);
}

void TLongListView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBar();
}

void TLongListView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const int height = RowHeight(), width = viewport()->width();
    const int count = Rows->rowCount();
    // Each row as the style draws an item of its lists, so that selected
    // and current rows look as they do in every other list.
    QStyleOptionViewItem option;
    option.initFrom(this);
    // Focus comes off the base state so that only the current row can draw it.
    option.state &= ~QStyle::State_HasFocus;
    option.features = QStyleOptionViewItem::HasDisplay;
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    option.textElideMode = Qt::ElideRight;
    option.showDecorationSelected = true;
    option.viewItemPosition = QStyleOptionViewItem::OnlyOne;
    if (isActiveWindow()) option.state |= QStyle::State_Active;
    const QStyle::State plain = option.state;
    for (int row = TopRow(), y = 0; row < count && y < viewport()->height(); ++row, y += height) {
        // One pixel short of the row, leaving room for the line under it.
        option.rect = QRect(0, y, width, height - 1);
        option.state = plain;
        if (IsSelected(row)) option.state |= QStyle::State_Selected;
        if (row == Current && hasFocus()) option.state |= QStyle::State_HasFocus;
        // Only rows drawn are asked for, so a paint asks for at most a screenful whatever the
        // list's length.
        option.text = Rows->data(Rows->index(row)).toString();
        style()->drawControl(QStyle::CE_ItemViewItem, &option, &painter, this);
        // A line under every row, so that rows read as one each.
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawLine(0, y + height - 1, width, y + height - 1);
    }
}

// The range holding row can only be the last one starting at or before it. E.g. ranges {2-5, 9-9}:
// row 4 finds 2-5 and is selected; row 7 finds 2-5 too and is not.
bool TLongListView::IsSelected(int row) const {
    auto after = Selected.upper_bound(row);
    if (after == Selected.begin()) return false;
    --after;
    return row <= after->second;
}

// Walks back from the last range starting at or before last+1 until a range ends before first-1.
// E.g. {2-5, 7-8} with 6-6: 7-8 then 2-5 are absorbed, leaving {2-8}. IsSelected relies on ranges
// being disjoint and not touching.
void TLongListView::SelectRange(int first, int last) {
    // Ranges that meet or touch [first, last] become one.
    auto at = Selected.upper_bound(last + 1);
    while (at != Selected.begin()) {
        auto before = std::prev(at);
        if (before->second + 1 < first) break;
        first = std::min(first, before->first);
        last = std::max(last, before->second);
        at = Selected.erase(before);
    }
    Selected.emplace(first, last);
}

void TLongListView::SelectRow(int row) {
    // Out-of-range rows are ignored; the current row does not move.
    if (row < 0 || row >= Rows->rowCount()) return;
    SelectRange(row, row);
    viewport()->update();
    emit SelectionChanged();
}

void TLongListView::ClearSelection() {
    Selected.clear();
    // The anchor goes too, so the next Shift move starts from the current row.
    Anchor = -1;
    viewport()->update();
    emit SelectionChanged();
}

void TLongListView::SetCurrentRow(int row, bool select) {
    const int count = Rows->rowCount();
    // An empty list leaves Current as it is; other rows are clamped, e.g. -3 becomes 0.
    if (count == 0) return;
    row = std::clamp(row, 0, count - 1);
    if (select) {
        Selected.clear();
        Selected.emplace(row, row);
        Anchor = row;
    }
    Current = row;
    // Scrolls only as far as needed: to the top for a row above, or so that a row below sits on
    // the bottom line.
    if (row < TopRow()) verticalScrollBar()->setValue(row);
    else if (row >= TopRow() + VisibleRows()) verticalScrollBar()->setValue(row - VisibleRows() + 1);
    viewport()->update();
    if (select) emit SelectionChanged();
    emit CurrentChanged(row);
    Announce();
}

void TLongListView::MoveTo(int row, Qt::KeyboardModifiers modifiers) {
    const int count = Rows->rowCount();
    if (count == 0) return;
    row = std::clamp(row, 0, count - 1);
    // Shift replaces the selection with the one range from anchor to row, e.g. anchor 10 and
    // Shift+Up to 7 gives {7-10}. In Single mode modifiers are ignored.
    if (Mode == TSelection::Ranges && (modifiers & Qt::ShiftModifier)) {
        // A range begins where the current row was when nothing anchors it.
        if (Anchor < 0 || Anchor >= count) Anchor = Current >= 0 ? Current : row;
        Selected.clear();
        SelectRange(std::min(Anchor, row), std::max(Anchor, row));
        SetCurrentRow(row, false);
        // Emitted here because SetCurrentRow with select false does not.
        emit SelectionChanged();
    } else if (Mode == TSelection::Ranges && (modifiers & Qt::ControlModifier)) {
        SetCurrentRow(row, false);  // moves without choosing
    } else {
        SetCurrentRow(row, true);
    }
}

void TLongListView::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers mods = event->modifiers();
    const int page = VisibleRows();
    switch (event->key()) {
    // With no current row, Up and Down both clamp to row 0.
    case Qt::Key_Up: MoveTo(Current - 1, mods); break;
    case Qt::Key_Down: MoveTo(Current + 1, mods); break;
    case Qt::Key_PageUp: MoveTo(Current - page, mods); break;
    case Qt::Key_PageDown: MoveTo(Current + page, mods); break;
    case Qt::Key_Home: MoveTo(0, mods); break;
    case Qt::Key_End: MoveTo(Rows->rowCount() - 1, mods); break;
    // Adds the current row; it never removes one.
    case Qt::Key_Space:
        if (Mode == TSelection::Ranges && Current >= 0) SelectRow(Current);
        break;
    case Qt::Key_A:
        if (Mode == TSelection::Ranges && (mods & Qt::ControlModifier) && Rows->rowCount() > 0) {
            Selected.clear();
            SelectRange(0, Rows->rowCount() - 1);
            viewport()->update();
            emit SelectionChanged();
            break;
        }
        // Any other A, and Ctrl+A in Single mode, goes to the base class.
        [[fallthrough]];
    // Returns without accepting, so unhandled keys can reach the parent.
    default: QAbstractScrollArea::keyPressEvent(event); return;
    }
    event->accept();
}

void TLongListView::mousePressEvent(QMouseEvent* event) {
    const int row = RowAt(event->position().toPoint().y());
    // Focus is taken even when the click falls below the last row.
    setFocus(Qt::MouseFocusReason);
    if (row < 0) return;
    const Qt::KeyboardModifiers mods = event->modifiers();
    // Ctrl with Shift is not a toggle: it extends through MoveTo.
    if (Mode == TSelection::Ranges && (mods & Qt::ControlModifier) && !(mods & Qt::ShiftModifier)) {
        // Ctrl+click: this row in or out of the selection.
        if (IsSelected(row)) {
            // Splits the range holding row, e.g. {3-8} with 5 clicked gives {3-4, 6-8}.
            auto at = std::prev(Selected.upper_bound(row));
            const auto [first, last] = *at;
            Selected.erase(at);
            if (first < row) Selected.emplace(first, row - 1);
            if (row < last) Selected.emplace(row + 1, last);
        } else {
            SelectRange(row, row);
        }
        // A later Shift move extends from the toggled row.
        Anchor = row;
        SetCurrentRow(row, false);
        emit SelectionChanged();
        return;
    }
    MoveTo(row, mods);
}

bool TLongListView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int row = RowAt(help->pos().y());
        if (row >= 0)
            QToolTip::showText(help->globalPos(), Rows->data(Rows->index(row), Qt::ToolTipRole).toString(), viewport());
        else
            QToolTip::hideText();
        // Tooltips are handled here in full; over no row, an open one is hidden.
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void TLongListView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    // The first focus makes row 0 current, selecting it only in Single mode, so a range list
    // starts with nothing chosen.
    if (Current < 0 && Rows->rowCount() > 0) SetCurrentRow(0, Mode == TSelection::Single);
    viewport()->update();
}

void TLongListView::Announce() {
    const QString text = Current >= 0 ? Rows->data(Rows->index(Current), Qt::AccessibleTextRole).toString() : QString();
    // Skipped when unchanged, so a repeated change to the same row is not read out again.
    if (text == accessibleDescription()) return;
    setAccessibleDescription(text);
    QAccessibleEvent changed(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
}

/*
 * Stacks paragraph widgets vertically. Append places each new one below the others and hooks its
 * height-change callback to Restack. SetColumnWidth lays every paragraph out at a new width with
 * that callback muted by Batch, then restacks once.
 */
#include "ui/ParagraphColumn.h"

#include "ui/TFrameParagraphImpl.h"

TParagraphColumn::TParagraphColumn(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ParagraphColumn"));
}

void TParagraphColumn::Append(TFrameParagraph* paragraph) {
    int top = 0;
    for (const TFrameParagraph* p : Items) top += p->height();
    paragraph->setParent(this);
    paragraph->setGeometry(0, top, width(), paragraph->height());
    paragraph->OnHeightChanged = [this](TFrameParagraph*) {
        if (!Batch) Restack();
    };
    Items.push_back(paragraph);
    paragraph->OnResizeHandler();
    paragraph->show();
    Restack();
}

void TParagraphColumn::SetColumnWidth(int width) {
    Batch = true;
    for (TFrameParagraph* p : Items) {
        p->resize(width, p->height());
        p->EnsureLaidOut();
    }
    Batch = false;
    resize(width, height());
    Restack();
}

void TParagraphColumn::Restack() {
    int top = 0;
    for (TFrameParagraph* p : Items) {
        // Only paragraphs that are out of place or of the wrong width are moved, so after one
        // height change only those below it move.
        if (p->y() != top || p->width() != width()) p->setGeometry(0, top, width(), p->height());
        top += p->height();
    }
    if (height() != top) resize(width(), top);
}

#pragma once
// The content of the dialog's scroll area: paragraphs stacked top to bottom
// without gaps, each as wide as the column, the column as high as all of
// them together. Paragraphs are its child widgets (destroyed with it).
#include <QWidget>
#include <vector>

class TFrameParagraph;

class TParagraphColumn : public QWidget {
    Q_OBJECT
public:
    explicit TParagraphColumn(QWidget* parent = nullptr);

    // Takes the paragraph as the last one: becomes its parent, places it
    // below all others at the column's width, shows it and lays it out.
    void Append(TFrameParagraph* paragraph);
    const std::vector<TFrameParagraph*>& Paragraphs() const { return Items; }
    int Count() const { return static_cast<int>(Items.size()); }
    TFrameParagraph* Last() const { return Items.empty() ? nullptr : Items.back(); }

    // Gives every paragraph the width (each lays itself out again if its
    // width changed), then restacks once.
    void SetColumnWidth(int width);
    // Places every paragraph below the one before and sizes the column.
    void Restack();

private:
    std::vector<TFrameParagraph*> Items;
    bool Batch = false;  // true while SetColumnWidth defers restacking
};

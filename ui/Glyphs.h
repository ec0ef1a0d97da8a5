#pragma once
// The pictures of the toolbar, drawn from the program's own SVG resources
// (":/glyphs/<name>.svg").
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <vector>

// The named picture rendered at size x size pixels on a transparent
// background; a transparent square when the resource is missing.
QPixmap Glyph(const QString& name, int size = 32);

// The program's own icon (":/glyphs/velmora.svg") at the sizes window
// managers and task bars ask for.
QIcon ProgramIcon();

// A fixed list of equally sized pictures.
class TImageList {
public:
    TImageList(const QStringList& names, int size);
    int Count() const { return static_cast<int>(Pictures.size()); }
    // index must lie in [0, Count()).
    const QPixmap& Picture(int index) const { return Pictures.at(static_cast<std::size_t>(index)); }

private:
    std::vector<QPixmap> Pictures;
};

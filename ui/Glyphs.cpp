/*
 * Renders named SVG resources into square pixmaps on a transparent background, and builds from
 * them a list of equal pictures and a program icon at several sizes.
 */
#include "ui/Glyphs.h"

#include <QPainter>
#include <QSvgRenderer>

QPixmap Glyph(const QString& name, int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(QStringLiteral(":/glyphs/%1.svg").arg(name));
    // An absent or unreadable resource leaves the square transparent instead of failing.
    if (renderer.isValid()) {
        QPainter painter(&pixmap);
        renderer.render(&painter);
    }
    return pixmap;
}

TImageList::TImageList(const QStringList& names, int size) {
    for (const QString& name : names) Pictures.push_back(Glyph(name, size));
}

QIcon ProgramIcon() {
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128}) icon.addPixmap(Glyph(QStringLiteral("velmora"), size));
    return icon;
}

#pragma once
// The dialogs' own pictures, drawn from SVG resources built into the library.
#include <QPixmap>
#include <QString>

// The picture name (e.g. "about", "settings") rendered at size on a
// transparent background. An unknown name gives a transparent pixmap.
QPixmap DialogPicture(const QString& name, QSize size);

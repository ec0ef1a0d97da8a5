#include "ui/dialogs/Pictures.h"

#include <QPainter>
#include <QSvgRenderer>

// Resources of a static library are registered by hand: the linker would
// otherwise drop their unreferenced initialiser.
static void RegisterDialogPictures() {
    static const bool registered = [] {
        Q_INIT_RESOURCE(pictures);
        return true;
    }();
    (void)registered;
}

QPixmap DialogPicture(const QString& name, QSize size) {
    RegisterDialogPictures();
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(QStringLiteral(":/dialogs/%1.svg").arg(name));
    if (renderer.isValid()) {
        QPainter painter(&pixmap);
        renderer.render(&painter);
    }
    return pixmap;
}

/*
 * Converts the settings' stored fonts and colours to Qt fonts, colours and palettes and back.
 * Stored values stay in TLook and are converted only where something is painted.
 */
#include "ui/dialogs/StyleLook.h"

#include <QGuiApplication>
#include <QPalette>
#include <QWidget>

#include "platform/CodePages.h"

TLook LookOf(TSettingsList& element) {
    return TLook{element.Font(), element.Color};
}

void PutLook(TSettingsList& element, const TLook& look) {
    element.Font() = look.Font;
    element.Color = look.Color;
}

// ResolveColor turns a system colour into RGB first, and RedOf, GreenOf and BlueOf then split the
// stored byte order into Qt's channels.
QColor PaintColor(std::int32_t color) {
    const std::int32_t rgb = ResolveColor(color);
    return QColor(RedOf(rgb), GreenOf(rgb), BlueOf(rgb));
}

std::int32_t StoredColor(const QColor& color) {
    // toRgb converts a colour held in another spec, such as HSV, before its channels are read.
    const QColor c = color.toRgb();
    return MakeRgb(c.red(), c.green(), c.blue());
}

QFont PaintFont(const TFont& font) {
    QFont f(QString::fromStdString(Cp1251ToUtf8(font.Name)));
    // A size of 0 or less leaves Qt's default size.
    if (font.Size > 0) f.setPointSize(font.Size);
    f.setBold(font.Bold);
    f.setItalic(font.Italic);
    f.setUnderline(font.Underline);
    return f;
}

TFont StoredFont(const QFont& font, std::int32_t textColor, int fallbackSize) {
    TFont f;
    f.Name = Utf8ToCp1251(font.family().toStdString());
    const double points = font.pointSizeF();
    // Rounded to the nearest point, so 10.5 becomes 11 and 10.4 becomes 10. A font set in pixels
    // reports -1 here and takes fallbackSize.
    f.Size = points > 0 ? static_cast<int>(points + 0.5) : fallbackSize;
    f.Bold = font.bold();
    f.Italic = font.italic();
    f.Underline = font.underline();
    f.Color = textColor;
    return f;
}

QFont CaptionFont(const char* family, int points) {
    QFont f;
    f.setFamilies({QString::fromLatin1(family), QStringLiteral("Liberation Sans Narrow"),
                   QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("Arial")});
    const qreal normal = QGuiApplication::font().pointSizeF();
    // Example: an application font of 11 points with points 9 gives 11.
    f.setPointSizeF(normal > points ? normal : points);
    return f;
}

void ApplyBackground(QWidget& widget, std::int32_t color) {
    QPalette p = widget.palette();
    const QColor c = PaintColor(color);
    // Window and Base both get the colour, because text boxes paint with Base and plain widgets
    // with Window. autoFillBackground makes the widget actually paint it.
    p.setColor(QPalette::Window, c);
    p.setColor(QPalette::Base, c);
    widget.setPalette(p);
    widget.setAutoFillBackground(true);
}

void ApplyLook(QWidget& widget, const TLook& look) {
    widget.setFont(PaintFont(look.Font));
    QPalette p = widget.palette();
    const QColor bg = PaintColor(look.Color);
    const QColor fg = PaintColor(look.Font.Color);
    p.setColor(QPalette::Window, bg);
    p.setColor(QPalette::Base, bg);
    p.setColor(QPalette::WindowText, fg);
    p.setColor(QPalette::Text, fg);
    widget.setPalette(p);
    widget.setAutoFillBackground(true);
}

/*
 * Converts the settings' Windows-1251 strings, colour values and fonts to Qt's types, passing text
 * through UTF-8 in both directions.
 */
#include "ui/QtBridge.h"

#include "platform/CodePages.h"
#include "settings/SystemColors.h"
#include "settings/USettings.h"

QString FromWin(const std::string& bytes) {
    const std::string utf8 = Cp1251ToUtf8(bytes);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string ToWin(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return Utf8ToCp1251(std::string(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

QColor ToQColor(std::int32_t value) {
    // ResolveColor turns a system-colour value into RGB before the channels are split.
    const std::int32_t rgb = ResolveColor(value);
    return QColor(RedOf(rgb), GreenOf(rgb), BlueOf(rgb));
}

QFont ToQFont(const TFont& font) {
    QFont f(FromWin(font.Name));  // the ini file is in Windows-1251
    // A size of zero or less falls back to 10 points.
    f.setPointSize(font.Size > 0 ? font.Size : 10);
    f.setBold(font.Bold);
    f.setItalic(font.Italic);
    f.setUnderline(font.Underline);
    return f;
}

#include "ui/QtBridge.h"

#include <QApplication>
#include <QPalette>

#include "platform/CodePages.h"
#include "settings/USettings.h"

QString FromWin(const std::string& bytes) {
    const std::string utf8 = Cp1251ToUtf8(bytes);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string ToWin(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return Utf8ToCp1251(std::string(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

namespace {
struct TSystemColour {
    int Index;
    QPalette::ColorRole Role;
    QRgb Classic;  // the desktop's classic value, for roles a palette lacks
};

// System colour indices of the desktop and the palette roles that play
// their part on this platform.
constexpr TSystemColour kSystemColours[] = {
    {0, QPalette::Button, 0xC8C8C8},           // scroll bar
    {1, QPalette::Dark, 0x008080},             // desktop
    {2, QPalette::Highlight, 0x000080},        // active caption
    {3, QPalette::Mid, 0x808080},              // inactive caption
    {4, QPalette::Window, 0xC0C0C0},           // menu
    {5, QPalette::Base, 0xFFFFFF},             // window background
    {6, QPalette::Shadow, 0x000000},           // window frame
    {7, QPalette::WindowText, 0x000000},       // menu text
    {8, QPalette::Text, 0x000000},             // window text
    {9, QPalette::HighlightedText, 0xFFFFFF},  // caption text
    {10, QPalette::Window, 0xC0C0C0},          // active border
    {11, QPalette::Window, 0xC0C0C0},          // inactive border
    {12, QPalette::Mid, 0x808080},             // application workspace
    {13, QPalette::Highlight, 0x000080},       // highlight
    {14, QPalette::HighlightedText, 0xFFFFFF}, // highlighted text
    {15, QPalette::Button, 0xC0C0C0},          // button face
    {16, QPalette::Dark, 0x808080},            // button shadow
    {17, QPalette::PlaceholderText, 0x808080}, // grey text
    {18, QPalette::ButtonText, 0x000000},      // button text
    {19, QPalette::Mid, 0xC0C0C0},             // inactive caption text
    {20, QPalette::Light, 0xFFFFFF},           // button highlight
    {21, QPalette::Shadow, 0x000000},          // 3D dark shadow
    {22, QPalette::Midlight, 0xDFDFDF},        // 3D light
    {23, QPalette::ToolTipText, 0x000000},     // info text
    {24, QPalette::ToolTipBase, 0xFFFFE1},     // info background
};
}  // namespace

QColor ToQColor(std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    if ((bits & 0xFF000000u) == 0x80000000u) {
        const int index = static_cast<int>(bits & 0x00FFFFFFu);
        for (const auto& c : kSystemColours)
            if (c.Index == index)
                return qApp ? QApplication::palette().color(QPalette::Active, c.Role) : QColor(c.Classic);
        return QColor(Qt::gray);
    }
    return QColor(static_cast<int>(bits & 0xFF), static_cast<int>((bits >> 8) & 0xFF),
                  static_cast<int>((bits >> 16) & 0xFF));
}

QFont ToQFont(const TFont& font) {
    QFont f(FromWin(font.Name));  // the ini file is in Windows-1251
    f.setPointSize(font.Size > 0 ? font.Size : 10);
    f.setBold(font.Bold);
    f.setItalic(font.Italic);
    f.setUnderline(font.Underline);
    return f;
}

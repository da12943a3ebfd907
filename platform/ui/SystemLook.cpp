#include "platform/ui/SystemLook.h"

#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QPalette>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

QGuiApplication* GuiApplication()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance());
}

// Copies at most size - 1 bytes, never cutting a UTF-8 character.
void CopyFaceName(char* target, std::size_t size, const QByteArray& name)
{
    std::size_t length = std::min(static_cast<std::size_t>(name.size()), size - 1);
    while (length > 0 && length < static_cast<std::size_t>(name.size()) &&
           (static_cast<unsigned char>(name[static_cast<qsizetype>(length)]) & 0xC0) == 0x80)
        --length;
    std::memcpy(target, name.constData(), length);
    target[length] = 0;
}

}  // namespace

QColor ToQColor(COLORREF colour)
{
    return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

COLORREF ToColorRef(const QColor& colour)
{
    return RGB(static_cast<BYTE>(colour.red()), static_cast<BYTE>(colour.green()), static_cast<BYTE>(colour.blue()));
}

COLORREF GetSysColor(int index)
{
    // The palette's roles where Qt has one; the classic colours otherwise.
    struct Element {
        int index;
        QPalette::ColorRole role;  // NoRole: no counterpart in the palette
        COLORREF classic;
    };
    static const Element elements[] = {
        {COLOR_SCROLLBAR, QPalette::NoRole, RGB(200, 200, 200)},
        {COLOR_ACTIVECAPTION, QPalette::NoRole, RGB(153, 180, 209)},
        {COLOR_INACTIVECAPTION, QPalette::NoRole, RGB(191, 205, 219)},
        {COLOR_WINDOW, QPalette::Base, RGB(255, 255, 255)},
        {COLOR_WINDOWFRAME, QPalette::NoRole, RGB(100, 100, 100)},
        {COLOR_WINDOWTEXT, QPalette::Text, RGB(0, 0, 0)},
        {COLOR_APPWORKSPACE, QPalette::Dark, RGB(171, 171, 171)},
        {COLOR_HIGHLIGHT, QPalette::Highlight, RGB(0, 120, 215)},
        {COLOR_HIGHLIGHTTEXT, QPalette::HighlightedText, RGB(255, 255, 255)},
        {COLOR_BTNFACE, QPalette::Button, RGB(240, 240, 240)},
        {COLOR_BTNSHADOW, QPalette::Mid, RGB(160, 160, 160)},
        {COLOR_GRAYTEXT, QPalette::PlaceholderText, RGB(109, 109, 109)},
        {COLOR_BTNTEXT, QPalette::ButtonText, RGB(0, 0, 0)},
        {COLOR_BTNHIGHLIGHT, QPalette::Light, RGB(255, 255, 255)},
        {COLOR_3DDKSHADOW, QPalette::Shadow, RGB(105, 105, 105)},
        {COLOR_INFOTEXT, QPalette::ToolTipText, RGB(0, 0, 0)},
        {COLOR_INFOBK, QPalette::ToolTipBase, RGB(255, 255, 225)},
        {COLOR_HOTLIGHT, QPalette::Link, RGB(0, 102, 204)},
        {COLOR_GRADIENTINACTIVECAPTION, QPalette::NoRole, RGB(215, 228, 242)},
    };
    for (const Element& e : elements) {
        if (e.index != index)
            continue;
        if (!GuiApplication() || e.role == QPalette::NoRole)
            return e.classic;
        return ToColorRef(QGuiApplication::palette().color(e.role));
    }
    return 0;
}

void GetDefaultGuiFont(LOGFONT* font)
{
    std::memset(font, 0, sizeof *font);
    font->lfWeight = 400;
    font->lfCharSet = DEFAULT_CHARSET;
    if (!GuiApplication()) {
        font->lfHeight = -12;
        CopyFaceName(font->lfFaceName, sizeof font->lfFaceName, QByteArray("Sans Serif"));
        return;
    }
    LogFontFromFont(QGuiApplication::font(), font);
}

void LogFontFromFont(const QFont& qfont, LOGFONT* font)
{
    int pixels = qfont.pixelSize() > 0 ? qfont.pixelSize() : static_cast<int>(std::lround(qfont.pointSizeF() * 96.0 / 72.0));
    font->lfHeight = -pixels;
    font->lfWeight = static_cast<LONG>(qfont.weight());
    font->lfItalic = qfont.italic() ? 1 : 0;
    font->lfUnderline = qfont.underline() ? 1 : 0;
    font->lfStrikeOut = qfont.strikeOut() ? 1 : 0;
    CopyFaceName(font->lfFaceName, sizeof font->lfFaceName, qfont.family().toUtf8());
}

QFont FontFromLogFont(const LOGFONT& font)
{
    QFont result = GuiApplication() ? QGuiApplication::font() : QFont();
    char face[sizeof font.lfFaceName + 1] = {};
    std::memcpy(face, font.lfFaceName, sizeof font.lfFaceName);
    if (face[0])
        result.setFamily(QString::fromUtf8(face));
    if (font.lfHeight != 0)
        result.setPixelSize(std::abs(static_cast<int>(font.lfHeight)));
    if (font.lfWeight > 0)
        result.setWeight(static_cast<QFont::Weight>(std::clamp<int>(font.lfWeight, 1, 1000)));
    result.setItalic(font.lfItalic != 0);
    result.setUnderline(font.lfUnderline != 0);
    result.setStrikeOut(font.lfStrikeOut != 0);
    return result;
}

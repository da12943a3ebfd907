#include "platform/ui/SystemLook.h"

#include <QFont>
#include <QGuiApplication>
#include <QPalette>

#include <cmath>
#include <cstring>

namespace {

QGuiApplication* GuiApplication()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance());
}

COLORREF FromQColor(const QColor& colour)
{
    return RGB(static_cast<BYTE>(colour.red()), static_cast<BYTE>(colour.green()), static_cast<BYTE>(colour.blue()));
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

COLORREF GetSysColor(int index)
{
    QGuiApplication* application = GuiApplication();
    switch (index) {
    case COLOR_WINDOW:
        return application ? FromQColor(QGuiApplication::palette().color(QPalette::Base)) : RGB(255, 255, 255);
    case COLOR_WINDOWTEXT:
        return application ? FromQColor(QGuiApplication::palette().color(QPalette::Text)) : RGB(0, 0, 0);
    case COLOR_BTNFACE:
        return application ? FromQColor(QGuiApplication::palette().color(QPalette::Button)) : RGB(240, 240, 240);
    default:
        return 0;
    }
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
    QFont qfont = QGuiApplication::font();
    int pixels = qfont.pixelSize() > 0 ? qfont.pixelSize() : static_cast<int>(std::lround(qfont.pointSizeF() * 96.0 / 72.0));
    font->lfHeight = -pixels;
    font->lfWeight = static_cast<LONG>(qfont.weight());
    font->lfItalic = qfont.italic() ? 1 : 0;
    font->lfUnderline = qfont.underline() ? 1 : 0;
    font->lfStrikeOut = qfont.strikeOut() ? 1 : 0;
    CopyFaceName(font->lfFaceName, sizeof font->lfFaceName, qfont.family().toUtf8());
}

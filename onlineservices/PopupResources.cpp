// The pop-up windows' resources: strings, the tool bar, icons drawn at their sizes, and the
// banner page with its style sheet and pictures, served as "res:" pages of the library.

#include "onlineservices/PopupBrowser.h"
#include "onlineservices/VeltoraStrings.h"

#include "platform/html/ResourceScheme.h"
#include "platform/modules/ModuleNotes.h"
#include "platform/ui/Commands.h"
#include "platform/ui/ImageResources.h"

#include <QBuffer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <mutex>

namespace veltora {
namespace {

const StringResource kPopupStrings[] = {
    {IDD_POPUP_BROWSER, "QORVeltora 檢視視窗"},
    {IDC_VIEW_PLACEHOLDER, "執行中"},
    {IDS_STATUS_ONLINE, "線上"},
    {IDS_STATUS_OFFLINE, "離線"},
    {ID_BROWSER_BACK, "\n向後"},
    {ID_BROWSER_FORWARD, "\n向前"},
    {ID_BROWSER_REFRESH, "\n重新整理"},
    {ID_BROWSER_CONNECT, "\n連線"},
    {ID_BROWSER_HOME, "\n主頁"},
};

const ToolBarResource kBrowserButtons[] = {
    {ID_BROWSER_HOME, nullptr},    {ID_BROWSER_BACK, nullptr}, {ID_BROWSER_FORWARD, nullptr},
    {ID_BROWSER_REFRESH, nullptr}, {ID_SEPARATOR, nullptr},    {ID_BROWSER_CONNECT, nullptr},
};

const char kBannerPage[] =
    "<html><head><meta charset=\"utf-8\">"
    "<link rel=\"stylesheet\" type=\"text/css\" href=\"header-now_files/qorstyle.css\"></head>"
    "<body><table class=\"banner\" width=\"100%\" cellspacing=\"0\" cellpadding=\"0\" border=\"0\"><tr>"
    "<td><img src=\"header-now_files/header-left.gif\" width=\"125\" height=\"45\" alt=\"\"></td>"
    "<td align=\"right\"><img src=\"header-now_files/header-right.gif\" width=\"253\" height=\"45\" alt=\"\"></td>"
    "</tr></table></body></html>";

const char kStyleSheet[] = "body { margin: 0; padding: 0; background: #ffffff; overflow: hidden; }\n"
                           "table.banner { height: 45px; }\n"
                           "img { display: block; border: 0; }\n";

enum class Glyph { Globe, Home, Back, Forward, Refresh, Connect, Online, Offline };

QPainterPath Arrow(double s, bool left)
{
    QPainterPath path;
    const double m = s / 2;
    if (left) {
        path.moveTo(s * 0.15, m);
        path.lineTo(m, s * 0.18);
        path.lineTo(m, s * 0.38);
        path.lineTo(s * 0.85, s * 0.38);
        path.lineTo(s * 0.85, s * 0.62);
        path.lineTo(m, s * 0.62);
        path.lineTo(m, s * 0.82);
    } else {
        path.moveTo(s * 0.85, m);
        path.lineTo(m, s * 0.18);
        path.lineTo(m, s * 0.38);
        path.lineTo(s * 0.15, s * 0.38);
        path.lineTo(s * 0.15, s * 0.62);
        path.lineTo(m, s * 0.62);
        path.lineTo(m, s * 0.82);
    }
    path.closeSubpath();
    return path;
}

void DrawGlyph(QPainter& p, Glyph glyph, double s)
{
    p.setPen(QPen(QColor(30, 60, 110), std::max(1.0, s / 16)));
    switch (glyph) {
    case Glyph::Back:
    case Glyph::Forward:
        p.setBrush(QColor(40, 140, 60));
        p.drawPath(Arrow(s, glyph == Glyph::Back));
        break;
    case Glyph::Home: {
        QPainterPath roof;
        roof.moveTo(s * 0.1, s * 0.5);
        roof.lineTo(s * 0.5, s * 0.12);
        roof.lineTo(s * 0.9, s * 0.5);
        roof.closeSubpath();
        p.setBrush(QColor(190, 60, 40));
        p.drawPath(roof);
        p.setBrush(QColor(240, 220, 170));
        p.drawRect(QRectF(s * 0.22, s * 0.5, s * 0.56, s * 0.38));
        break;
    }
    case Glyph::Refresh:
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(40, 110, 190), std::max(2.0, s / 8)));
        p.drawArc(QRectF(s * 0.18, s * 0.18, s * 0.64, s * 0.64), 60 * 16, 280 * 16);
        break;
    case Glyph::Connect:
    case Glyph::Globe:
    case Glyph::Online:
    case Glyph::Offline: {
        const QColor fill = glyph == Glyph::Offline ? QColor(160, 160, 160)
                            : glyph == Glyph::Online ? QColor(60, 170, 70)
                                                     : QColor(70, 130, 210);
        p.setBrush(fill);
        p.drawEllipse(QRectF(s * 0.1, s * 0.1, s * 0.8, s * 0.8));
        p.drawLine(QPointF(s * 0.1, s * 0.5), QPointF(s * 0.9, s * 0.5));
        p.drawEllipse(QRectF(s * 0.32, s * 0.1, s * 0.36, s * 0.8));
        break;
    }
    }
}

QImage IconImage(Glyph glyph, int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    DrawGlyph(painter, glyph, size);
    painter.end();
    // Straight alpha, as the icon files hold their pixels.
    return image.convertToFormat(QImage::Format_ARGB32);
}

QByteArray Png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QImage BannerPicture(int width, const char* text, bool right)
{
    QImage image(width, 45, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient ground(0, 0, width, 0);
    ground.setColorAt(right ? 1 : 0, QColor(20, 70, 140));
    ground.setColorAt(right ? 0 : 1, QColor(255, 255, 255));
    painter.fillRect(image.rect(), ground);
    painter.setPen(right ? QColor(255, 255, 255) : QColor(20, 70, 140));
    QFont font = painter.font();
    font.setPixelSize(22);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(image.rect().adjusted(8, 0, -8, 0), (right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                     QString::fromUtf8(text));
    return image;
}

// Pictures are drawn with fonts, so after the application object exists.
void RegisterPictures()
{
    const HINSTANCE module = VeltoraInstance();
    const struct {
        UINT id;
        Glyph glyph;
    } icons[] = {
        {IDI_VIEWER_ICON, Glyph::Globe},     {IDI_BROWSER_SMALL, Glyph::Globe},   {IDI_ONLINE, Glyph::Online},
        {IDI_OFFLINE, Glyph::Offline},       {IDI_BUTTON_HOME, Glyph::Home},      {IDI_BUTTON_BACK, Glyph::Back},
        {IDI_BUTTON_FORWARD, Glyph::Forward}, {IDI_BUTTON_REFRESH, Glyph::Refresh}, {IDI_BUTTON_CONNECT, Glyph::Connect},
    };
    for (const auto& icon : icons)
        RegisterIconGroup(module, icon.id, {IconImage(icon.glyph, 16), IconImage(icon.glyph, 24)});
    const std::string library = LibraryPath();
    html::AddResource(library, "BANNER.HTML", QByteArray(kBannerPage), "text/html");
    html::AddResource(library, "QORSTYLE.CSS", QByteArray(kStyleSheet), "text/css");
    // The pages name them .gif; their pictures are PNG, and the engine reads them by content.
    html::AddResource(library, "HEADER-LEFT.GIF", Png(BannerPicture(125, "QOR", false)), "image/png");
    html::AddResource(library, "HEADER-RIGHT.GIF", Png(BannerPicture(253, "Veltora", true)), "image/png");
}

} // namespace

std::string LibraryPath()
{
    return modules::ModuleFileOfAddress(reinterpret_cast<const void*>(&LibraryPath));
}

void RegisterPopupResources()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const HINSTANCE module = RegisterStringTable("QORVeltora50", kPopupStrings);
        RegisterToolBar(module, IDR_BROWSER_TOOLBAR, kBrowserButtons);
        RegisterPictures();
    });
}

} // namespace veltora

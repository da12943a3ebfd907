#include "viewer/TextOverlays.h"

#include "core/ProgramHelp.h"
#include "core/RegKey.h"
#include "model/DataManagerContext.h"
#include "platform/ui/SystemLook.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cstdint>

namespace {

constexpr int kInset = 4;
const char* const kPrefixes[] = {"ViewerCaption", "SlideShowCaption"};

struct PartNames {
    std::string text, font, color, showBackground, backColor, horzPos, enabled;
};

PartNames NamesOf(const char* prefix, const char* part)
{
    const std::string base = std::string(prefix) + part;
    return PartNames{base + "Text",    base + "Font",    base + "Color",  base + "ShowBackground",
                     base + "BackColor", base + "HorzPos", base + "Enabled"};
}

// A stored font is a whole Qt font description (family, size and at least the eight fields
// after them); anything shorter is not one, though Qt would take a bare word as a family.
void ParseFont(const QString& description, QFont* font)
{
    QFont parsed;
    if (description.split(QLatin1Char(',')).size() >= 10 && parsed.fromString(description))
        *font = parsed;
}

TextOverlayPart DefaultPart()
{
    TextOverlayPart part;
    part.font = TextOverlaySettings::MenuFont();
    part.textColor = GetSysColor(COLOR_INFOTEXT);
    part.backColor = GetSysColor(COLOR_INFOBK);
    return part;
}

void LoadPart(RegKey& key, const PartNames& names, TextOverlayPart* part)
{
    *part = DefaultPart();
    if (char* text = key.ReadString(names.text.c_str())) {
        part->text = text;
        delete[] text;
    }
    if (char* font = key.ReadString(names.font.c_str())) {
        ParseFont(QString::fromUtf8(font), &part->font);
        delete[] font;
    }
    part->textColor = key.ReadDword(names.color.c_str(), part->textColor);
    part->showBackground = static_cast<int>(key.ReadDword(names.showBackground.c_str(), 1));
    part->backColor = key.ReadDword(names.backColor.c_str(), part->backColor);
    part->horzPos = static_cast<int>(key.ReadDword(names.horzPos.c_str(), 1));
    part->enabled = static_cast<int>(key.ReadDword(names.enabled.c_str(), 0));
}

bool SavePart(RegKey& key, const PartNames& names, const TextOverlayPart& part)
{
    const std::string font = part.font.toString().toStdString();
    const LONG results[] = {
        key.WriteString(names.text.c_str(), part.text.c_str()),
        key.WriteString(names.font.c_str(), font.c_str()),
        key.WriteDword(names.color.c_str(), part.textColor),
        key.WriteDword(names.showBackground.c_str(), static_cast<DWORD>(part.showBackground)),
        key.WriteDword(names.backColor.c_str(), part.backColor),
        key.WriteDword(names.horzPos.c_str(), static_cast<DWORD>(part.horzPos)),
        key.WriteDword(names.enabled.c_str(), static_cast<DWORD>(part.enabled)),
    };
    return std::all_of(std::begin(results), std::end(results), [](LONG r) { return r == ERROR_SUCCESS; });
}

std::int64_t AreaOf(const RECT& r)
{
    return static_cast<std::int64_t>(std::max<LONG>(0, r.right - r.left)) * std::max<LONG>(0, r.bottom - r.top);
}

void OffsetRect(RECT* r, LONG dx, LONG dy)
{
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
}

QRect ToQRect(const RECT& r, int inset)
{
    return QRect(QPoint(r.left + inset, r.top + inset), QPoint(r.right - 1 - inset, r.bottom - 1 - inset));
}

} // namespace

const char* TextOverlayPrefix(int kind)
{
    return kind == kViewerCaption || kind == kSlideShowCaption ? kPrefixes[kind] : nullptr;
}

TextOverlaySettings::TextOverlaySettings() : header(DefaultPart()), footer(DefaultPart()) {}

QFont TextOverlaySettings::MenuFont()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::font("QMenu") : QFont();
}

int TextOverlaySettings::Load(const char* rootKey, int kind)
{
    const char* prefix = TextOverlayPrefix(kind);
    if (!prefix)
        return 0;
    RegKey key;
    key.OpenReadKey(HKEY_CURRENT_USER, rootKey);
    LoadPart(key, NamesOf(prefix, "Header"), &header);
    LoadPart(key, NamesOf(prefix, "Footer"), &footer);
    return 1;
}

int TextOverlaySettings::Save(const char* rootKey, int kind) const
{
    const char* prefix = TextOverlayPrefix(kind);
    if (!prefix)
        return 0;
    RegKey key;
    key.Open(HKEY_CURRENT_USER, rootKey);
    const bool headerSaved = SavePart(key, NamesOf(prefix, "Header"), header);
    const bool footerSaved = SavePart(key, NamesOf(prefix, "Footer"), footer);
    return headerSaved && footerSaved ? 1 : 0;
}

int TextOverlaySettings::Expand(CDataManagerContext* context, const DirEntryRefCountPtr& entry)
{
    for (TextOverlayPart* part : {&header, &footer}) {
        if (!part->enabled || part->text.empty())
            continue;
        part->text = !entry || !context ? std::string() : context->GetFieldText(entry, part->text);
    }
    return 1;
}

int TextOverlaySettings::Draw(QPainter& painter, const RECT& area, RECT* headerBox, RECT* footerBox) const
{
    painter.save();
    const RECT top = DrawPart(painter, area, header, false);
    const RECT bottom = DrawPart(painter, area, footer, true);
    painter.restore();
    if (headerBox)
        *headerBox = top;
    if (footerBox)
        *footerBox = bottom;
    return 1;
}

// The box takes the text's size plus the inset, at the top or the bottom of the area and at
// the part's side; a box over a tenth of the area is not drawn at all.
RECT TextOverlaySettings::DrawPart(QPainter& painter, const RECT& area, const TextOverlayPart& part,
                                   bool atBottom) const
{
    if (!part.enabled || part.text.empty())
        return RECT{0, 0, 0, 0};
    const QString text = QString::fromUtf8(part.text.c_str());
    const QFontMetrics metrics(part.font);
    const QRect measured = metrics.boundingRect(QRect(0, 0, 1 << 20, 1 << 20), Qt::AlignLeft | Qt::AlignTop, text);
    RECT r{area.left, area.top, area.left + measured.width() + 2 * kInset,
           area.top + measured.height() + 2 * kInset};
    if (atBottom)
        OffsetRect(&r, 0, area.bottom - r.bottom);
    int alignment = Qt::AlignLeft;
    if (part.horzPos == 1) {
        OffsetRect(&r, (area.right - r.right) / 2, 0);
        alignment = Qt::AlignHCenter;
    } else if (part.horzPos == 2) {
        OffsetRect(&r, area.right - r.right, 0);
        alignment = Qt::AlignRight;
    }
    if (AreaOf(r) * 10 > AreaOf(area))
        return RECT{0, 0, 0, 0};
    painter.setFont(part.font);
    if (part.showBackground == 1) {
        painter.fillRect(ToQRect(r, 0), ToQColor(part.backColor));
        painter.setPen(ToQColor(part.textColor));
        painter.drawRect(ToQRect(r, 0).adjusted(0, 0, -1, -1));
    }
    painter.setPen(ToQColor(part.textColor));
    const QRect inner = ToQRect(r, kInset);
    QString shown;
    for (const QString& line : text.split(QLatin1Char('\n')))
        shown += metrics.elidedText(line, Qt::ElideRight, std::max(0, inner.width() + 1)) + QLatin1Char('\n');
    shown.chop(1);
    painter.drawText(inner, alignment | Qt::AlignTop, shown);
    return r;
}

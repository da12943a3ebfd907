#include "printlayout/generators/ProofSheet/ContactSheetSettings.h"

#include "printlayout/engine/Persist.h"

#include <algorithm>
#include <cmath>

namespace {

int RoundedWhole(double value)
{
    return static_cast<int>(value + 0.5);
}

double ClampLength(double value, double largest)
{
    return std::clamp(value, 0.0, std::max(0.0, largest));
}

} // namespace

std::string ContactSheetKey()
{
    return "SOFTWARE\\Qor Systems\\Tessaline\\31\\Contact Sheet";
}

void ContactSheetSettings::SetDefaults()
{
    const int keptAutoRotate = autoRotate;
    *this = ContactSheetSettings{};
    autoRotate = keptAutoRotate;
}

void ContactSheetSettings::Load(double pageWidth, double pageHeight)
{
    const CPersist key(ContactSheetKey());
    rows = key.GetInt("Number ofRows", rows);
    columns = key.GetInt("Number of Columns", columns);
    verticalSpace = key.GetInt("Vertical Space", RoundedWhole(verticalSpace));
    horizontalSpace = key.GetInt("Horizontal Space", RoundedWhole(horizontalSpace));
    footerHeight = key.GetInt("Footer Height", RoundedWhole(footerHeight));
    headerHeight = key.GetInt("Header Height", RoundedWhole(headerHeight));
    captionHeight = key.GetInt("Caption Height", RoundedWhole(captionHeight));
    backgroundColor = static_cast<std::uint32_t>(key.GetInt("BG Color", static_cast<int>(backgroundColor)));
    shadowColor = static_cast<std::uint32_t>(key.GetInt("DS Color", static_cast<int>(shadowColor)));
    borderColor = static_cast<std::uint32_t>(key.GetInt("Border Color", static_cast<int>(borderColor)));
    border = key.GetInt("Border", border);
    dropShadow = key.GetInt("Drop Shadow", dropShadow);
    shrinkToFit = key.GetInt("Shrink To Fit", shrinkToFit);
    background = key.GetInt("BackGround", background);
    bevelEdge = key.GetInt("Bevel Edge", bevelEdge);
    borderWidth = key.GetInt("Border Width", RoundedWhole(borderWidth));
    header = key.GetInt("Header", header);
    footer = key.GetInt("Footer", footer);
    caption = key.GetInt("Caption Text", caption);
    pageStyle = key.GetInt("Generator Page Style", pageStyle);
    portrait = key.GetInt("Generator Portrait", portrait);
    usePrinterMargins = key.GetInt("Use Printer Margins", usePrinterMargins);
    metric = key.GetInt("Metric", metric);
    Clamp(pageWidth, pageHeight);
}

void ContactSheetSettings::Clamp(double pageWidth, double pageHeight)
{
    rows = std::clamp(rows, 1, kMaxGrid);
    columns = std::clamp(columns, 1, kMaxGrid);
    RecomputePerPage();
    horizontalSpace = ClampLength(horizontalSpace, pageWidth);
    verticalSpace = ClampLength(verticalSpace, pageHeight);
    headerHeight = ClampLength(headerHeight, pageHeight);
    footerHeight = ClampLength(footerHeight, pageHeight);
    captionHeight = ClampLength(captionHeight, pageHeight);
    pageStyle = std::max(0, pageStyle);
    portrait = portrait == 0 ? 0 : 1;
    metric = metric == 0 ? 0 : 1;
}

void ContactSheetSettings::Save() const
{
    const CPersist key(ContactSheetKey());
    key.SetInt("Number ofRows", rows);
    key.SetInt("Number of Columns", columns);
    key.SetInt("Vertical Space", RoundedWhole(verticalSpace));
    key.SetInt("Horizontal Space", RoundedWhole(horizontalSpace));
    key.SetInt("Footer Height", RoundedWhole(footerHeight));
    key.SetInt("Header Height", RoundedWhole(headerHeight));
    key.SetInt("Caption Height", RoundedWhole(captionHeight));
    key.SetInt("BG Color", static_cast<int>(backgroundColor));
    key.SetInt("DS Color", static_cast<int>(shadowColor));
    key.SetInt("Border Color", static_cast<int>(borderColor));
    key.SetInt("Border", border);
    key.SetInt("Drop Shadow", dropShadow);
    key.SetInt("Shrink To Fit", shrinkToFit);
    key.SetInt("BackGround", background);
    key.SetInt("Bevel Edge", bevelEdge);
    key.SetInt("Border Width", RoundedWhole(borderWidth));
    key.SetInt("Header", header);
    key.SetInt("Footer", footer);
    key.SetInt("Caption Text", caption);
    key.SetInt("Generator Page Style", pageStyle);
    key.SetInt("Generator Portrait", portrait);
    key.SetInt("Use Printer Margins", usePrinterMargins);
    key.SetInt("Metric", metric);
}

std::string CutToCharacters(const std::string& text, int maxCharacters)
{
    int characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A byte 10xxxxxx continues a character; any other starts one.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            continue;
        if (characters == maxCharacters)
            return text.substr(0, i);
        ++characters;
    }
    return text;
}

std::string ContactSheetSettings::LoadText(const char* name)
{
    return CutToCharacters(CPersist(ContactSheetKey()).GetString(name, "", 4 * kMaxTextCharacters + 1),
                           kMaxTextCharacters);
}

void ContactSheetSettings::SaveText(const char* name, const std::string& text)
{
    CPersist(ContactSheetKey()).SetString(name, CutToCharacters(text, kMaxTextCharacters));
}

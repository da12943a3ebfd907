#include "editing/pages/EffectSheets.h"

#include "editing/panel/FilterCatalogue.h"

#include <initializer_list>
#include <string>

namespace {

enum : int { kRgb24 = 40, kSliderInfoFlags = 7 };

constexpr SliderGroupRow kNoGroup{nullptr, nullptr, nullptr, 0, 0, 0};
constexpr SliderRow kNone{nullptr, 0, 0, 0};

// Colour background with the picture check box.
constexpr const char* kBackground = "背景顏色";
constexpr const char* kImage = "圖像";

const std::array<SliderPageRow, 1> kLight = {{
    {"太陽亮斑", 12919, 5, kEffectSunFlare, {{{"水平位置", 0, 1000, 200}, {"垂直位置", 0, 1000, 800},
      {"亮度", 1, 100, 45}, kNone, kNone}}, 3, false, nullptr, 0, nullptr, nullptr, 0, kNoGroup, false, 0, 1},
}};

const std::array<SliderPageRow, 2> kEffectsColor = {{
    {"多色度分色", 12913, 7, kEffectPosterize, {{{"亮度", 2, 150, 7}, kNone, kNone, kNone, kNone}}, 1, false,
     nullptr, 0, nullptr, nullptr, 0, kNoGroup, false, -1, -1},
    {"日光效果", 12918, 7, kEffectSolarize, {{{"閾值", 0, 255, 200}, kNone, kNone, kNone, kNone}}, 1, false,
     nullptr, 0, nullptr, nullptr, 0, {"效果", "日光效果", "月光效果", 1, 1, 0}, false, -1, -1},
}};

// A dedicated page of the artistic sheet: only its catalogue name.
constexpr SliderPageRow Dedicated(const char* catalogueName)
{
    return {catalogueName, 0, 0, -1, {{kNone, kNone, kNone, kNone, kNone}}, -1, false, nullptr, 0,
            nullptr, nullptr, 0, kNoGroup, false, -1, -1};
}

const std::array<SliderPageRow, 12> kArtistic = {{
    {"百葉窗", 12904, 5, kEffectBlinds, {{{"葉片寬度", 1, 1000, 30}, {"葉片不透明度", 1, 99, 68}, kNone, kNone,
      kNone}}, 2, false, "角度", 0, "百葉窗顏色", nullptr, 0, kNoGroup, false, -1, -1},
    {"輪廓", 12907, 3, kEffectContours, {{{"圓弧", 1, 30, 10}, {"線條頻率", 2, 30, 8}, {"線條強度", 0, 100, 45},
      kNone, kNone}}, 3, false, nullptr, 0, "線條顏色", nullptr, 0, kNoGroup, false, -1, -1},
    {"塗抹", 12908, 7, kEffectSmear, {{{"強度", 1, 1000, 500}, {"頻率", 1, 1000, 200}, kNone, kNone, kNone}}, 2,
     false, nullptr, 0, kBackground, kImage, 1, kNoGroup, true, -1, -1},
    Dedicated("突顯邊緣"),
    {"浮雕", 12925, 7, kEffectEmboss, {{{"浮凸", 0, 90, 15}, {"深淺", 1, 15, 15}, kNone, kNone, kNone}}, 2, false,
     "角度", 0, nullptr, nullptr, 0, kNoGroup, false, -1, -1},
    Dedicated("輪廓毛髮效果"),
    {"油畫", 12924, 3, kEffectOilPaint, {{{"筆刷寬度", 0, 25, 2}, {"差異", 0, 255, 20}, {"顏色強弱", 0, 10, 2},
      kNone, kNone}}, 3, false, nullptr, 0, nullptr, nullptr, 0, kNoGroup, false, -1, -1},
    {"畫素爆發", 12911, 5, kEffectPixelExplosion, {{{"橫向中心", 0, 1000, 500}, {"縱向中心", 0, 1000, 500},
      {"強度", 1, 100, 45}, kNone, kNone}}, 3, false, nullptr, 0, nullptr, nullptr, 0,
     {"爆發方向", "橫向爆發", "縱向爆發", 0, 1, 1}, true, 0, 1},
    {"散佈地磚", 12915, 5, kEffectScatterTiles, {{{"地磚大小", 1, 1000, 600}, {"散佈數量", 1, 1000, 80}, kNone,
      kNone, kNone}}, 2, false, nullptr, 0, kBackground, nullptr, 0, kNoGroup, true, -1, -1},
    {"金屬外觀", 12916, 5, kEffectMetal, {{{"圓弧", 0, 30, 4}, {"精細", 2, 30, 5}, kNone, kNone, kNone}}, 2, false,
     "角度", 45, "金屬顏色", nullptr, 0, {"方向", "凹進", "凸出", 1, 0, 1}, false, -1, -1},
    {"地形圖", 12921, 3, kEffectTopography, {{{"圓弧", 1, 30, 5}, {"線條數量", 2, 30, 7}, kNone, kNone, kNone}}, 2,
     false, nullptr, 0, nullptr, nullptr, 0, kNoGroup, false, -1, -1},
    Dedicated("風吹狀"),
}};

const std::array<SliderPageRow, 7> kDistort = {{
    {"鏡像", 12910, 5, kEffectMirror, {{{"鏡像軸", 1, 1000, 500}, kNone, kNone, kNone, kNone}}, 1, false, nullptr,
     0, nullptr, nullptr, 0, {"鏡像方向", "水平", "垂直", 1, 1, 0}, false, 0, -1},
    {"凸出", 12905, 5, kEffectBulge, {{{"水平位置", 0, 1000, 500}, {"垂直位置", 0, 1000, 500},
      {"半徑", 1, 1000, 200}, {"強弱度", -1000, 1000, 30}, kNone}}, 4, false, nullptr, 0, kBackground, kImage, 0,
     {"凸出方向", "水平", "垂直", 0, 1, 1}, false, 0, 1},
    {"百摺簾", 12903, 5, kEffectPleat, {{{"列寬度", 1, 20, 9}, kNone, kNone, kNone, kNone}}, 1, false, nullptr, 0,
     nullptr, nullptr, 0, {"列方向", "垂直", "水平", 1, 1, 0}, false, -1, -1},
    {"畫素化", 12912, 5, kEffectPixelate, {{{"寬度", 1, 100, 10}, {"高度", 1, 100, 10}, kNone, kNone, kNone}}, 2,
     false, nullptr, 0, nullptr, nullptr, 0, {"列方向", "方形", nullptr, 0, 1, 0}, false, -1, -1},
    {"波紋", 12914, 5, kEffectRipple, {{{"水平位置", 0, 1000, 500}, {"垂直位置", 0, 1000, 500},
      {"振幅", 1, 100, 8}, {"波長", 1, 100, 20}, {"光線強度", 1, 100, 30}}}, 5, true, nullptr, 0, kBackground,
     kImage, 1, {"波紋方向", "橫波", "縱波", 0, 1, 1}, false, 0, 1},
    {"錯位", 12917, 5, kEffectDislocate, {{{"強弱度", 1, 1000, 50}, {"寬度", 1, 1000, 10}, kNone, kNone, kNone}},
     2, false, "角度", 45, kBackground, kImage, 0, kNoGroup, false, -1, -1},
    {"漩渦狀", 12920, 5, kEffectSwirl, {{{"水平位置", 0, 1000, 500}, {"垂直位置", 0, 1000, 500},
      {"半徑", 1, 1000, 600}, {"強弱度", -200, 200, 100}, {"焦點", 1, 100, 6}}}, 5, true, nullptr, 0,
     kBackground, kImage, 1, {"旋轉方向", "水平旋轉", "垂直旋轉", 0, 1, 1}, false, 0, 1},
}};

void Configure(CSliderTabFilterPage& page, const SliderPageRow& row)
{
    page.helpId = row.helpId;
    page.infoFlags = kSliderInfoFlags;
    page.infoPreviewFlags = row.previewFlags;
    page.SetCaption(row.caption);
    page.effectType = row.effectType;
    if (row.compact)
        page.SetCompactSpacing(1);
    for (int i = 0; i < row.sliderCount; ++i) {
        const SliderRow& s = row.sliders[static_cast<std::size_t>(i)];
        page.AddSlider(s.caption, s.minimum, s.maximum, s.value);
    }
    if (row.angleCaption) {
        const std::string caption = row.angleCaption;
        page.SetAngleControl(&caption, row.angle);
    }
    if (row.colourCaption)
        page.SetColorButton(row.colourCaption, row.colourCheck ? row.colourCheck : "", row.colourCheck ? 1 : 0,
                            row.colourChecked);
    if (row.group.caption) {
        const std::string caption = row.group.caption, first = row.group.button1,
                          second = row.group.button2 ? row.group.button2 : "";
        page.SetCheckBoxes(&caption, &first, row.group.button2 ? &second : nullptr, row.group.exclusive,
                           row.group.checked1, row.group.checked2);
    }
    if (row.randomSeed)
        page.EnableRandomSeed();
    if (row.centreX >= 0 || row.centreY >= 0)
        page.EnableCenterPointTool(row.centreX, row.centreY);
}

// Every page of the table that takes the format, configured and added in tab order.
template <std::size_t N>
void AddSliderPages(CTabFilterSheet& sheet, std::array<CSliderTabFilterPage, N>& pages,
                    const std::array<SliderPageRow, N>& rows, int pixelFormat)
{
    for (std::size_t i = 0; i < N; ++i) {
        pages[i].AddSupportedPixelFormat(kRgb24);
        if (!pages[i].SupportsPixelFormat(pixelFormat))
            continue;
        Configure(pages[i], rows[i]);
        sheet.AddPage(&pages[i]);
    }
}

} // namespace

const std::array<SliderPageRow, 1>& LightPageRows()
{
    return kLight;
}
const std::array<SliderPageRow, 2>& EffectsColorPageRows()
{
    return kEffectsColor;
}
const std::array<SliderPageRow, 12>& ArtisticPageRows()
{
    return kArtistic;
}
const std::array<SliderPageRow, 7>& DistortPageRows()
{
    return kDistort;
}

CLightDlg::CLightDlg(int pixelFormat) : CTabFilterSheet("Light")
{
    AddSliderPages(*this, pages_, kLight, pixelFormat);
}

CEffectsColorDlg::CEffectsColorDlg(int pixelFormat) : CTabFilterSheet("Effects Color")
{
    AddSliderPages(*this, pages_, kEffectsColor, pixelFormat);
}

CDistortDlg::CDistortDlg(int pixelFormat) : CTabFilterSheet("Distort")
{
    AddSliderPages(*this, pages_, kDistort, pixelFormat);
}

CArtisticDlg::CArtisticDlg(int pixelFormat, IFilterCB* manager) : CTabFilterSheet("Artistic"), manager_(manager)
{
    CTabFilterPage* dedicated[] = {nullptr, nullptr, nullptr, &colored_, nullptr, &furry_,
                                   nullptr, nullptr, nullptr, nullptr,   nullptr, &wind_};
    for (std::size_t i = 0; i < kArtistic.size(); ++i) {
        const SliderPageRow& row = kArtistic[i];
        CTabFilterPage* page = dedicated[i];
        if (!page) {
            sliders_[i].AddSupportedPixelFormat(kRgb24);
            page = &sliders_[i];
        }
        if (!page->SupportsPixelFormat(pixelFormat) || !CatalogueOffers(row.caption))
            continue;
        if (!dedicated[i])
            Configure(sliders_[i], row);
        AddPage(page);
    }
}

bool CArtisticDlg::CatalogueOffers(const std::string& name) const
{
    FilterCatalogue* catalogue = manager_ ? manager_->GetFilterCatalogue() : nullptr;
    FilterEntry* entry = catalogue ? catalogue->FindEntry(name.c_str()) : nullptr;
    if (!entry)
        return false;
    return !entry->photoEditorOnly || manager_->IsPhotoEditorInstalled() != 0;
}

#include "editing/pages/ColorPages.h"

#include "editing/manager/CommandDocument.h"
#include "editing/pages/HueStrip.h"
#include "editing/tools/PickingTools.h"
#include "editing/view/EditDIBView.h"
#include "imaging/Color.h"
#include "imaging/Operations.h"
#include "platform/ui/DialogTemplateList.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/SystemLook.h"

#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <cstring>

namespace {

enum : UINT {
    IDS_RGB_NAME = 26634,
    IDS_HSL_NAME = 26635,
    IDS_CAST_NAME = 26636,
    IDS_AUTO_NAME = 26637,
    IDS_PRESET_GREEN = 26638,
    IDS_PRESET_SATURATION = 26675,
    IDS_PRESET_MUCH = 26676,
    IDS_PRESET_LITTLE = 26677,
    IDS_PRESET_LESS_COLOUR = 26684,
    IDS_PRESET_COLOUR_SHIFT = 26685,
    IDS_PRESET_REMOVE_GREEN = 26686,
    IDS_RED = 26697,
    IDS_GREEN = 26698,
    IDS_BLUE = 26699,
    IDS_HUE = 26795,
    IDS_SATURATION = 26796,
    IDS_LIGHTNESS = 26797,
};

const StringResource kColorStrings[] = {
    {IDS_RGB_NAME, "RGB"},
    {IDS_HSL_NAME, "HSL"},
    {IDS_CAST_NAME, "色偏"},
    {IDS_AUTO_NAME, "自動調整顏色"},
    {IDS_PRESET_GREEN, "綠"},
    {IDS_PRESET_SATURATION, "飽和度"},
    {IDS_PRESET_MUCH, "多"},
    {IDS_PRESET_LITTLE, "不多"},
    {IDS_PRESET_LESS_COLOUR, "減少顏色"},
    {IDS_PRESET_COLOUR_SHIFT, "色彩轉換"},
    {IDS_PRESET_REMOVE_GREEN, "移除綠色"},
    {IDS_RED, "紅"},
    {IDS_GREEN, "綠"},
    {IDS_BLUE, "藍"},
    {IDS_HUE, "色度"},
    {IDS_SATURATION, "濃度"},
    {IDS_LIGHTNESS, "亮度"},
};

constexpr DWORD kColorChild = DWORD{WS_VISIBLE} | DWORD{WS_TABSTOP};
const DialogItemResource kRgbItems[] = {
    {"CFancySlider", "", 26308, 5, 36, 186, 30, kColorChild},
    {"CFancySlider", "", 26309, 5, 70, 186, 30, kColorChild},
    {"CFancySlider", "", 26310, 5, 104, 186, 30, kColorChild},
    {"Static", "", IDC_COLOR_BEFORE, 7, 142, 182, 10, WS_VISIBLE},
    {"Static", "", IDC_COLOR_AFTER, 7, 156, 182, 10, WS_VISIBLE},
};
const DialogItemResource kHslItems[] = {
    {"CFancySlider", "", 26352, 5, 36, 186, 30, kColorChild},
    {"CFancySlider", "", 26354, 5, 70, 186, 30, kColorChild},
    {"CFancySlider", "", 26356, 5, 104, 186, 30, kColorChild},
    {"Static", "", IDC_COLOR_BEFORE, 7, 142, 182, 10, WS_VISIBLE},
    {"Static", "", IDC_COLOR_AFTER, 7, 156, 182, 10, WS_VISIBLE},
};
const DialogItemResource kCastItems[] = {
    {"CFancySlider", "", IDC_COLOR_STRENGTH, 5, 36, 186, 30, kColorChild},
    {"Button", "", IDC_COLOR_CAST_SWATCH, 7, 72, 40, 20, kColorChild},
};
const DialogItemResource kAutoItems[] = {
    {"CFancySlider", "", IDC_COLOR_STRENGTH, 5, 36, 186, 30, kColorChild},
};
const DialogResource kRgb = {"", 0, 0, 196, 170, DS_SETFONT, "MS Shell Dlg", 8, kRgbItems, std::size(kRgbItems)};
const DialogResource kHsl = {"", 0, 0, 196, 170, DS_SETFONT, "MS Shell Dlg", 8, kHslItems, std::size(kHslItems)};
const DialogResource kCast = {"", 0, 0, 196, 100, DS_SETFONT, "MS Shell Dlg", 8, kCastItems, std::size(kCastItems)};
const DialogResource kAuto = {"", 0, 0, 196, 80, DS_SETFONT, "MS Shell Dlg", 8, kAutoItems, std::size(kAutoItems)};

HINSTANCE ColorModule()
{
    static HINSTANCE module = [] {
        RegisterFancySliderClass();
        HINSTANCE m = RegisterStringTable("LumvexEditingColor", kColorStrings);
        RegisterDialog(m, IDD_COLOR_RGB, kRgb);
        RegisterDialog(m, IDD_COLOR_HSL, kHsl);
        RegisterDialog(m, IDD_COLOR_CAST, kCast);
        RegisterDialog(m, IDD_COLOR_AUTO, kAuto);
        return m;
    }();
    return module;
}
[[maybe_unused]] const bool kColorTemplatesListed = ListDialogTemplates([] { ColorModule(); });

std::string ColorText(UINT id)
{
    const char* text = FindResourceString(ColorModule(), id);
    return text ? text : "";
}

int CopyName(char* buffer, UINT id)
{
    return CTabFilterPage::CopyFilterName(buffer, ColorText(id));
}

void AddDocument(IDefaultConfigListSet* list, UINT name, const std::string& text)
{
    list->AddPreset(ColorText(name).c_str(), static_cast<int>(text.size() + 1), text.c_str());
}

// A parameter that is missing reads as 0.
int Read(CommandDocument& document, const char* id)
{
    int value = 0;
    document.GetIntParameter(id, &value);
    return value;
}

void ParseColorSettings(CommandDocument& document, FilterSettings* settings)
{
    if (settings)
        document.ReadSettings(*settings);
}

CEditDIBView* StripView(QWidget* page, QWidget* placeholder)
{
    if (!placeholder)
        return nullptr;
    auto* view = new CEditDIBView(page);
    // A strip shows the whole of a picture made to its size: nothing to scroll, no frame.
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setFrameShape(QFrame::NoFrame);
    view->setGeometry(placeholder->geometry());
    view->show();
    placeholder->hide();
    return view;
}

// The swatch of the picked colour, with the colour it turns into in the lower right triangle.
class CastSwatch : public QPushButton {
public:
    CastSwatch(QWidget* parent, const CColorCastDlg& page) : QPushButton(parent), page_(page) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const COLORREF picked = page_.PickedColor();
        painter.fillRect(rect(), ToQColor(picked));
        const BYTE reference[3] = {GetBValue(picked), GetGValue(picked), GetRValue(picked)};
        BYTE corrected[3] = {};
        ColorCastPreview(corrected, page_.Strength(), reference);
        const QColor colour(corrected[2], corrected[1], corrected[0]);
        painter.setPen(colour);
        painter.setBrush(colour);
        const QRect r = rect();
        painter.drawPolygon(QPolygon({r.bottomLeft(), r.topRight(), r.bottomRight()}));
    }

private:
    const CColorCastDlg& page_;
};

} // namespace

void StripDibDeleter::operator()(Dib* dib) const
{
    DeleteDib(dib);
}

// ---- RGB and HSL ---------------------------------------------------------------------------------

CColorStripPage::CColorStripPage(UINT templateId, UINT captionId, const char* command,
                                 std::array<SliderSetup, 3> sliders, int helpId)
    : CTabFilterPage(templateId), captionId_(captionId), command_(command), sliderSetups_(sliders), helpId_(helpId)
{
}

// The views let go of the strips before the strips go.
CColorStripPage::~CColorStripPage()
{
    if (beforeView_)
        beforeView_->SetDib(nullptr, FALSE);
    if (afterView_)
        afterView_->SetDib(nullptr, FALSE);
}

BOOL CColorStripPage::CreatePage(QWidget* parent)
{
    return CreateFromTemplate(ColorModule(), parent);
}

BOOL CColorStripPage::OnInitDialog()
{
    CTabFilterPage::OnInitDialog();
    for (std::size_t i = 0; i < sliderSetups_.size(); ++i) {
        const SliderSetup& s = sliderSetups_[i];
        sliders_[i].SubclassDlgItem(s.id, this);
        sliders_[i].Configure(SliderEditSettings{ColorText(s.caption), float(-s.range), float(s.range), 0, 0});
        sliders_[i].CreateChildren();
    }
    AskForPreview();
    beforeView_ = StripView(this, Item(IDC_COLOR_BEFORE));
    afterView_ = StripView(this, Item(IDC_COLOR_AFTER));
    if (beforeView_) {
        hueStrip_.reset(CreateHueSpectrumDib(beforeView_->width(), beforeView_->height()));
        beforeView_->SetDib(hueStrip_.get(), TRUE);
    }
    RebuildAfterStrip();
    return TRUE;
}

void CColorStripPage::RebuildAfterStrip()
{
    if (afterView_)
        afterView_->SetDib(nullptr, FALSE);
    after_.reset(hueStrip_ ? AdjustStrip(hueStrip_.get()) : nullptr);
    if (afterView_ && after_)
        afterView_->SetDib(after_.get(), TRUE);
}

LRESULT CColorStripPage::WindowProc(Message& message)
{
    if (message.message == WM_SLIDEREDIT_CHANGED) {
        AskForPreview();
        RebuildAfterStrip();
        return 0;
    }
    return CTabFilterPage::WindowProc(message);
}

BOOL CColorStripPage::GetPageInfo(FilterInfo* info, IFilterCB* host)
{
    SetHost(host);
    info->Flags = 71;
    info->PreviewFlags = 7;
    CopyName(info->Name, captionId_);
    return TRUE;
}

int CColorStripPage::GetFilterName(char* buffer, int)
{
    return CopyName(buffer, captionId_);
}

std::string CColorStripPage::Document(int a, int b, int c) const
{
    CommandDocument document;
    document.CreateCommandDocument(command_);
    const int values[3] = {a, b, c};
    for (std::size_t i = 0; i < sliderSetups_.size(); ++i)
        document.SetIntParameter(sliderSetups_[i].parameter, values[i]);
    std::string text;
    document.Write(text);
    return text;
}

void CColorStripPage::WriteSettingsDocument(std::string* out)
{
    *out = Document(Value(0), Value(1), Value(2));
}

void CColorStripPage::LoadSettings(FilterSettings* settings)
{
    CommandDocument document;
    ParseColorSettings(document, settings);
    for (std::size_t i = 0; i < sliderSetups_.size(); ++i)
        sliders_[i].SetPos(Read(document, sliderSetups_[i].parameter));
    AskForPreview();
}

void CColorStripPage::AddPreset(IDefaultConfigListSet* list, UINT name, int a, int b, int c)
{
    AddDocument(list, name, Document(a, b, c));
}

void CColorStripPage::ResetSettings()
{
    for (SliderEditCtrl& slider : sliders_)
        if (slider.GetPos() != 0)
            slider.SetPos(0);
    AskForPreview();
}

BOOL CColorStripPage::IsModified()
{
    return Value(0) != 0 || Value(1) != 0 || Value(2) != 0 ? TRUE : FALSE;
}

void CColorStripPage::AskForPreview()
{
    if (IFilterCB* host = GetHost())
        host->RequestPreview(FALSE);
}

CColorRGBDlg::CColorRGBDlg()
    : CColorStripPage(IDD_COLOR_RGB, IDS_RGB_NAME, "ColorRGB",
                      {{{26308, IDS_RED, "Red", 100}, {26309, IDS_GREEN, "Green", 100}, {26310, IDS_BLUE, "Blue", 100}}},
                      12230)
{
}

Dib* CColorRGBDlg::AdjustStrip(const Dib* strip)
{
    return ScaleChannelsDib(strip, Value(0), Value(1), Value(2), nullptr, nullptr);
}

BOOL CColorRGBDlg::RenderFilter(Dib* source, Dib** result, const RECT*, int, int, ProgressFn progress,
                                void* progressContext, const RenderOptions*)
{
    if (!source || !result)
        return FALSE;
    Dib* made = ScaleChannelsDib(source, Value(0), Value(1), Value(2), progress, progressContext);
    if (!made)
        return FALSE;
    *result = made;
    return TRUE;
}

void CColorRGBDlg::AddDefaultPresets(IDefaultConfigListSet* list)
{
    AddPreset(list, IDS_PRESET_GREEN, 0, 40, 0);
}

CColorHSLDlg::CColorHSLDlg()
    : CColorStripPage(IDD_COLOR_HSL, IDS_HSL_NAME, "Hue",
                      {{{26352, IDS_HUE, "Hue", 50},
                        {26354, IDS_SATURATION, "Saturation", 100},
                        {26356, IDS_LIGHTNESS, "Lightness", 100}}},
                      12220)
{
}

Dib* CColorHSLDlg::AdjustStrip(const Dib* strip)
{
    strip_.SetSameSource(true);
    return strip_.Apply(strip, Value(0), Value(1), Value(2), nullptr, nullptr);
}

BOOL CColorHSLDlg::RenderFilter(Dib* source, Dib** result, const RECT* area, int scaleNumerator, int scaleDenominator,
                                ProgressFn progress, void* progressContext, const RenderOptions*)
{
    if (!source || !result)
        return FALSE;
    const int format = source->GetPixelFormat();
    render_.SetSameSource(IsRenderKeyUnchanged(scaleNumerator, scaleDenominator, area, format) != FALSE);
    Dib* made = render_.Apply(source, Value(0), Value(1), Value(2), progress, progressContext);
    if (!made)
        return FALSE;
    SetRenderKey(scaleNumerator, scaleDenominator, area, format);
    *result = made;
    return TRUE;
}

void CColorHSLDlg::AddDefaultPresets(IDefaultConfigListSet* list)
{
    AddPreset(list, IDS_PRESET_SATURATION, 0, 30, 0);
    AddPreset(list, IDS_PRESET_LESS_COLOUR, 0, -60, 0);
    AddPreset(list, IDS_PRESET_COLOUR_SHIFT, 50, 0, 0);
}

// ---- Colour cast and automatic colour ------------------------------------------------------------

CColorStrengthPage::CColorStrengthPage(UINT templateId, UINT captionId, const char* command, int maximum, int initial,
                                       int flags, int previewFlags, int helpId)
    : CTabFilterPage(templateId), captionId_(captionId), command_(command), maximum_(maximum), initial_(initial),
      flags_(flags), previewFlags_(previewFlags), helpId_(helpId)
{
}

BOOL CColorStrengthPage::CreatePage(QWidget* parent)
{
    return CreateFromTemplate(ColorModule(), parent);
}

BOOL CColorStrengthPage::OnInitDialog()
{
    CTabFilterPage::OnInitDialog();
    strength_.SubclassDlgItem(IDC_COLOR_STRENGTH, this);
    strength_.Configure(SliderEditSettings{"", 0, float(maximum_), float(initial_), 0});
    strength_.CreateChildren();
    AskForPreview();
    return TRUE;
}

LRESULT CColorStrengthPage::WindowProc(Message& message)
{
    if (message.message == WM_SLIDEREDIT_CHANGED) {
        OnStrengthChanged();
        return 0;
    }
    return CTabFilterPage::WindowProc(message);
}

BOOL CColorStrengthPage::GetPageInfo(FilterInfo* info, IFilterCB* host)
{
    SetHost(host);
    info->Flags = flags_;
    info->PreviewFlags = previewFlags_;
    CopyName(info->Name, captionId_);
    return TRUE;
}

int CColorStrengthPage::GetFilterName(char* buffer, int)
{
    return CopyName(buffer, captionId_);
}

void CColorStrengthPage::Begin(CommandDocument& document) const
{
    document.CreateCommandDocument(command_);
}

void CColorStrengthPage::AskForPreview()
{
    if (IFilterCB* host = GetHost())
        host->RequestPreview(FALSE);
}

CColorCastDlg::CColorCastDlg()
    : CColorStrengthPage(IDD_COLOR_CAST, IDS_CAST_NAME, "ColorCast", 100, 50, 7, 7, 12210)
{
}

BOOL CColorCastDlg::OnInitDialog()
{
    CColorStrengthPage::OnInitDialog();
    if (Item(IDC_COLOR_CAST_SWATCH)) {
        swatch_ = new CastSwatch(this, *this);
        ReplaceDlgItem(this, IDC_COLOR_CAST_SWATCH, swatch_);
    }
    return TRUE;
}

void CColorCastDlg::OnStrengthChanged()
{
    AskForPreview();
    if (swatch_)
        swatch_->update();
}

std::string CColorCastDlg::Document(int strength, COLORREF colour) const
{
    CommandDocument document;
    Begin(document);
    document.SetIntParameter("Strength", strength);
    document.SetIntParameter("Color", static_cast<int>(colour));
    std::string text;
    document.Write(text);
    return text;
}

void CColorCastDlg::WriteSettingsDocument(std::string* out)
{
    *out = Document(Strength(), PickedColor());
}

void CColorCastDlg::SetPicked(COLORREF colour)
{
    picked_ = {GetBValue(colour), GetGValue(colour), GetRValue(colour)};
    if (swatch_)
        swatch_->update();
}

void CColorCastDlg::LoadSettings(FilterSettings* settings)
{
    CommandDocument document;
    ParseColorSettings(document, settings);
    StrengthSlider().SetPos(Read(document, "Strength"));
    SetPicked(static_cast<COLORREF>(Read(document, "Color")) & 0xFFFFFF);
    AskForPreview();
}

void CColorCastDlg::AddDefaultPresets(IDefaultConfigListSet* list)
{
    AddDocument(list, IDS_PRESET_REMOVE_GREEN, Document(90, RGB(0, 255, 0)));
}

void CColorCastDlg::OnPageActivated()
{
    IFilterCB* host = GetHost();
    if (!host)
        return;
    host->SelectTool(kColorSelectToolId);
    if (CEditViewTool* tool = host->GetTool()) {
        tool->Attach(this);
        tool->SetColorPickMode(3);
    }
}

void CColorCastDlg::OnSubjectChanged(int code, const void* data)
{
    if (code != 0 || !data)
        return;
    const auto* bgr = static_cast<const BYTE*>(data);
    SetPicked(RGB(bgr[2], bgr[1], bgr[0]));
    AskForPreview();
}

BOOL CColorCastDlg::RenderFilter(Dib* source, Dib** result, const RECT*, int, int, ProgressFn progress,
                                 void* progressContext, const RenderOptions*)
{
    if (!source || !result)
        return FALSE;
    Dib* made = RemoveColorCastDib(source, Strength(), picked_.data(), progress, progressContext);
    if (!made)
        return FALSE;
    *result = made;
    return TRUE;
}

CColorAutoDlg::CColorAutoDlg()
    : CColorStrengthPage(IDD_COLOR_AUTO, IDS_AUTO_NAME, "ColorAuto", 400, 20, 7, 5, 12200)
{
}

std::string CColorAutoDlg::Document(int strength) const
{
    CommandDocument document;
    Begin(document);
    document.SetIntParameter("Strength", strength);
    std::string text;
    document.Write(text);
    return text;
}

void CColorAutoDlg::WriteSettingsDocument(std::string* out)
{
    *out = Document(Strength());
}

void CColorAutoDlg::LoadSettings(FilterSettings* settings)
{
    CommandDocument document;
    ParseColorSettings(document, settings);
    StrengthSlider().SetPos(Read(document, "Strength"));
    AskForPreview();
}

void CColorAutoDlg::AddDefaultPresets(IDefaultConfigListSet* list)
{
    AddDocument(list, IDS_PRESET_MUCH, Document(80));
    AddDocument(list, IDS_PRESET_LITTLE, Document(20));
}

BOOL CColorAutoDlg::RenderFilter(Dib* source, Dib** result, const RECT*, int, int, ProgressFn progress,
                                 void* progressContext, const RenderOptions*)
{
    IFilterCB* host = GetHost();
    if (!source || !result || !host)
        return FALSE;
    const Histogram* histogram = host->GetHistogram(source);
    if (!histogram)
        return FALSE;
    const double clip = Strength() * 0.01;
    Dib* made = AutoColorLevelsDib(source, clip, clip, histogram, progress, progressContext);
    if (!made)
        return FALSE;
    *result = made;
    return TRUE;
}

// ---- The sheet -------------------------------------------------------------------------------------

CColorDlg::CColorDlg(int pixelFormat) : CTabFilterSheet("Color")
{
    for (CTabFilterPage* page : std::initializer_list<CTabFilterPage*>{&hsl_, &rgb_, &cast_, &auto_})
        if (page->SupportsPixelFormat(pixelFormat))
            AddPage(page);
}

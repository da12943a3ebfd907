#include "editing/pages/SliderTabFilterPage.h"

#include "editing/manager/CommandDocument.h"
#include "editing/tools/PickingTools.h"
#include "editing/widgets/AngleControl.h"
#include "editing/widgets/ColorPicker.h"
#include "imaging/Operations.h"
#include "platform/base/Random.h"
#include "platform/ui/DialogTemplateList.h"
#include "platform/ui/DialogTemplates.h"

#include <QAbstractButton>
#include <QIntValidator>
#include <QLineEdit>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

constexpr DWORD kHidden = DWORD{WS_TABSTOP};
const DialogItemResource kSliderTabItems[] = {
    {"CFancySlider", "", 26457, 5, 36, 186, 30, kHidden},
    {"CFancySlider", "", 26458, 5, 70, 186, 30, kHidden},
    {"CFancySlider", "", 26459, 5, 104, 186, 30, kHidden},
    {"CFancySlider", "", 26460, 5, 138, 186, 30, kHidden},
    {"CFancySlider", "", 26462, 5, 172, 186, 30, kHidden},
    {"CFancySlider", "", 26463, 5, 206, 186, 30, kHidden},
    {"CFancySlider", "", 26464, 5, 240, 186, 30, kHidden},
    {"Button", "隨機參數", IDC_SLIDER_RANDOM, 5, 274, 50, 14, kHidden},
    {"Edit", "", IDC_SLIDER_SEED, 60, 274, 40, 14, kHidden | DWORD{ES_NUMBER}},
    {"Static", "在圖像上按一下某處將之設定為中心點。", IDC_SLIDER_CENTRE_HINT, 5, 292, 186, 18, 0},
    {"ColorPicker", "", IDC_SLIDER_COLOUR, 5, 312, 30, 12, 0},
    {"Static", "", IDC_SLIDER_ANGLE, 5, 326, 120, 40, 0},
    {"Static", "", IDC_SLIDER_GROUP, 5, 368, 120, 30, 0},
};
const DialogResource kSliderTabTemplate = {
    "", 0, 0, 196, 400, DS_SETFONT, "MS Shell Dlg", 8, kSliderTabItems, std::size(kSliderTabItems)};
constexpr int kSliderIds[CSliderTabFilterPage::kMaxSliders] = {26457, 26458, 26459, 26460, 26462, 26463};

HINSTANCE SliderTabModule()
{
    static HINSTANCE module = [] {
        RegisterFancySliderClass();
        RegisterColorPickerClasses();
        static const StringResource kNone[] = {{1, ""}};
        HINSTANCE m = RegisterStringTable("LumvexEditingSliderPage", kNone);
        RegisterDialog(m, IDD_SLIDER_PAGE, kSliderTabTemplate);
        return m;
    }();
    return module;
}
[[maybe_unused]] const bool kSliderTabTemplatesListed = ListDialogTemplates([] { SliderTabModule(); });

// 999 / 32767: a draw of the C generator spread over the seed box's 0 .. 999.
constexpr double kSeedScale = 0.030487990966521196;

} // namespace

Dib* RenderSliderEffect(int effectType, CContours& contours, const Dib* s, const SliderEffectValues& v,
                        ProgressFn progress, void* context)
{
    const auto& S = v.sliders;
    const bool b1 = v.button1 != 0, b2 = v.button2 != 0, u = v.useImage != 0;
    switch (effectType) {
    case kEffectMirror: return MirrorDib(s, S[0], b1, progress, context);
    case kEffectPosterize: return PosterizeDib(s, S[0], progress, context);
    case kEffectScatterTiles: return ScatterTilesDib(s, S[0], 1, true, S[1], v.colour, v.seed, progress, context);
    case kEffectSunFlare: return SunFlareDib(s, S[0], S[1], S[2], progress, context);
    case kEffectEmboss: return EmbossDib(s, true, v.angle - 180, S[0], S[1], progress, context);
    case kEffectBulge: return BulgeDib(s, S[0], S[1], S[2], S[3], b1, b2, u, v.colour, progress, context);
    case kEffectPleat: return PleatDib(s, S[0], b2, progress, context);
    case kEffectBlinds: return BlindsDib(s, v.angle, S[0], S[1], v.colour, progress, context);
    case kEffectContours: return contours.Apply(s, S[0], S[1], false, S[2], v.colour, progress, context);
    case kEffectSmear: return SmudgeDib(s, S[0], S[1], u, v.colour, v.seed, progress, context);
    case kEffectOilPaint: return OilPaintDib(s, S[0], S[1], S[2], progress, context);
    case kEffectPixelate: return PixelateDib(s, S[0], S[1], b1, progress, context);
    case kEffectPixelExplosion: return PixelBurstDib(s, S[0], S[1], S[2], b1, b2, v.seed, progress, context);
    case kEffectRipple: return RippleDib(s, S[0], S[1], S[2], S[3], S[4], b1, b2, u, v.colour, progress, context);
    case kEffectMetal: return MetallicDib(s, S[0], S[1], v.angle, b1, v.colour, progress, context);
    case kEffectDislocate: return OffsetDib(s, v.angle, S[0], S[1], u, v.colour, progress, context);
    case kEffectSolarize: return SolarizeDib(s, S[0], b1, progress, context);
    case kEffectSwirl: return SwirlDib(s, S[0], S[1], S[2], S[3], S[4], b1, b2, u, v.colour, progress, context);
    case kEffectTopography: return contours.Apply(s, S[0], S[1], true, 0, 0, progress, context);
    default: return nullptr;
    }
}

CSliderTabFilterPage::CSliderTabFilterPage() : CTabFilterPage(IDD_SLIDER_PAGE)
{
    Commands().On(IDC_SLIDER_RANDOM, [this] {
        DrawSeed();
        AskForPreview();
    });
}

std::string CSliderTabFilterPage::ParameterId(const std::string& caption)
{
    std::string id;
    for (char c : caption)
        if (c != ' ')
            id += c;
    return id;
}

// ---- Configuration -------------------------------------------------------------------------------

void CSliderTabFilterPage::AddSlider(const std::string& caption, int minimum, int maximum, int value)
{
    if (sliderCount_ >= kMaxSliders)
        return;
    setups_[static_cast<std::size_t>(sliderCount_++)] = {caption, minimum, maximum, value};
}

void CSliderTabFilterPage::SetAngleControl(const std::string* caption, double value)
{
    angleEnabled_ = true;
    angleLabel_ = caption ? *caption : std::string();
    initialAngle_ = value;
}

void CSliderTabFilterPage::SetColorButton(const std::string& caption, const std::string& checkCaption, int hasCheck,
                                          int checked)
{
    colorEnabled_ = true;
    colorLabel_ = caption;
    colorCheckLabel_ = checkCaption;
    colorHasCheck_ = hasCheck != 0;
    colorChecked_ = checked;
}

void CSliderTabFilterPage::SetCheckBoxes(const std::string* groupCaption, const std::string* button1Caption,
                                         const std::string* button2Caption, int exclusive, int button1Checked,
                                         int button2Checked)
{
    groupEnabled_ = true;
    groupHasLabel_ = groupCaption != nullptr;
    button1Enabled_ = button1Caption != nullptr;
    button2Enabled_ = button2Caption != nullptr;
    groupLabel_ = groupCaption ? *groupCaption : std::string();
    button1Label_ = button1Caption ? *button1Caption : std::string();
    button2Label_ = button2Caption ? *button2Caption : std::string();
    groupExclusive_ = exclusive;
    button1Checked_ = button1Checked;
    button2Checked_ = button2Checked;
}

void CSliderTabFilterPage::EnableCenterPointTool(int xSlider, int ySlider)
{
    centerPointEnabled_ = true;
    centerXSlider_ = xSlider;
    centerYSlider_ = ySlider;
}

// ---- The window -----------------------------------------------------------------------------------

BOOL CSliderTabFilterPage::CreatePage(QWidget* parent)
{
    return CreateFromTemplate(SliderTabModule(), parent);
}

BOOL CSliderTabFilterPage::OnInitDialog()
{
    CTabFilterPage::OnInitDialog();
    const int gap = compactSpacing_ ? 7 : 14;
    // The sliders start below the preset strip, whose height follows that of its text.
    int top = 60;
    if (!Presets().isHidden() && Presets().parentWidget() == this)
        top = std::max(top, Presets().geometry().bottom() + 1);
    int y = PlaceSliders(top, gap);
    y = PlaceWrappers(y, gap);
    if (randomSeedEnabled_)
        PlaceSeed(y);
    if (QWidget* hint = Item(IDC_SLIDER_CENTRE_HINT))
        hint->setVisible(centerPointEnabled_);
    AskForPreview();
    return TRUE;
}

int CSliderTabFilterPage::PlaceSliders(int y, int gap)
{
    for (int i = 0; i < sliderCount_; ++i) {
        const SliderSetup& setup = setups_[static_cast<std::size_t>(i)];
        SliderEditCtrl& slider = sliders_[static_cast<std::size_t>(i)];
        slider.SubclassDlgItem(kSliderIds[i], this);
        slider.Configure(SliderEditSettings{setup.caption, float(setup.minimum), float(setup.maximum),
                                            float(setup.value), 0});
        slider.CreateChildren();
        slider.show();
        slider.move(8, y);
        y += slider.height() + gap;
    }
    return y;
}

int CSliderTabFilterPage::PlaceWrappers(int y, int gap)
{
    if (angleEnabled_) {
        if (QWidget* placeholder = Item(IDC_SLIDER_ANGLE)) {
            placeholder->move(8, y);
            const int height = placeholder->height();
            angle_.Init(angleLabel_);
            angle_.SetInitialAngle(initialAngle_);
            angle_.ReplacePlaceholder(placeholder);
            y += height + gap;
        }
    }
    if (colorEnabled_) {
        if (QWidget* placeholder = Item(IDC_SLIDER_COLOUR)) {
            const int height = colorHasCheck_ ? 40 : 20;
            placeholder->setGeometry(8, y, 50, height);
            colour_.Init(colorHasCheck_, colorLabel_, colorCheckLabel_);
            colour_.SetInitialCheck(colorChecked_);
            colour_.ReplacePlaceholder(placeholder);
            y += height + gap;
        }
    }
    if (groupEnabled_) {
        if (QWidget* placeholder = Item(IDC_SLIDER_GROUP)) {
            const int height = (groupHasLabel_ ? 40 : 20) + (button2Enabled_ ? 20 : 0);
            placeholder->setGeometry(8, y, 50, height);
            group_.Init(groupHasLabel_, button1Enabled_, button2Enabled_, groupLabel_, button1Label_, button2Label_,
                        groupExclusive_);
            group_.SetInitialChecks(button1Checked_, button2Checked_);
            group_.ReplacePlaceholder(placeholder);
            y += height + gap;
        }
    }
    return y;
}

void CSliderTabFilterPage::PlaceSeed(int y)
{
    QWidget* button = Item(IDC_SLIDER_RANDOM);
    auto* box = qobject_cast<QLineEdit*>(Item(IDC_SLIDER_SEED));
    if (!button || !box)
        return;
    box->setValidator(new QIntValidator(1, 999, box));
    button->move(8, y);
    box->move(button->geometry().right() + 6, y);
    button->show();
    box->show();
    box->setText("1");
}

void CSliderTabFilterPage::DrawSeed()
{
    const auto ticks = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    CrtRandom generator(static_cast<UINT>(ticks.count()));
    SetSeed(static_cast<int>(generator.rand() * kSeedScale));
}

int CSliderTabFilterPage::Seed()
{
    auto* box = qobject_cast<QLineEdit*>(Item(IDC_SLIDER_SEED));
    return randomSeedEnabled_ && box ? box->text().toInt() : 0;
}

void CSliderTabFilterPage::SetSeed(int seed)
{
    if (auto* box = qobject_cast<QLineEdit*>(Item(IDC_SLIDER_SEED)))
        box->setText(QString::number(seed));
}

// ---- Events ---------------------------------------------------------------------------------------

LRESULT CSliderTabFilterPage::WindowProc(Message& message)
{
    switch (message.message) {
    case WM_SLIDEREDIT_CHANGED:
    case CPK_COLORCHANGED:
        AskForPreview();
        return 0;
    case WM_CTRL_CHANGED:
    case WM_USER + 2:  // the dial's older change message
        OnAngleFromDial(static_cast<int>(message.lParam));
        return 0;
    case WM_COMMAND: {
        const int id = static_cast<int>(message.wParam & 0xFFFF);
        const int code = static_cast<int>((message.wParam >> 16) & 0xFFFF);
        if (id == IDC_BUTTONGROUP_FIRST || id == IDC_BUTTONGROUP_SECOND || id == IDC_COLORWRAPPER_CHECK) {
            UpdatePickerFromCheck();
            AskForPreview();
            return 0;
        }
        if (id == IDC_ANGLEWRAPPER_EDIT && code == EN_CHANGE) {
            OnAngleEdited();
            return 0;
        }
        break;
    }
    default:
        break;
    }
    return CTabFilterPage::WindowProc(message);
}

void CSliderTabFilterPage::UpdatePickerFromCheck()
{
    if (colorEnabled_)
        colour_.SetPickerEnabled(!colour_.IsChecked());
}

void CSliderTabFilterPage::OnAngleFromDial(int angle)
{
    if (!angleEnabled_)
        return;
    ignoreAngleEdit_ = true;
    angle_.SetAngle(angle, TRUE, FALSE);
    ignoreAngleEdit_ = false;
    AskForPreview();
}

void CSliderTabFilterPage::OnAngleEdited()
{
    if (ignoreAngleEdit_ || !angleEnabled_ || !angle_.Edit())
        return;
    const int number = angle_.Edit()->text().toInt();
    if (number != angle_.GetAngle(TRUE))
        angle_.SetAngle(number, FALSE, TRUE);
    AskForPreview();
}

void CSliderTabFilterPage::OnSubjectChanged(int code, const void* data)
{
    if (code != 0 || !data)
        return;
    const auto* point = static_cast<const double*>(data);
    const auto set = [this](int index, double fraction) {
        if (index >= 0 && index < sliderCount_)
            Slider(index).SetPos(static_cast<int>(fraction * 1000));
    };
    const bool mirrorAcross = effectType == kEffectMirror && !(group_.First() && group_.First()->isChecked());
    if (mirrorAcross) {
        set(centerXSlider_, point[1]);
    } else {
        set(centerXSlider_, point[0]);
        set(centerYSlider_, point[1]);
    }
    AskForPreview();
}

void CSliderTabFilterPage::OnPageActivated()
{
    IFilterCB* host = GetHost();
    if (!centerPointEnabled_ || !host)
        return;
    host->SelectTool(kPointSelectToolId);
    if (CEditViewTool* tool = host->GetTool()) {
        tool->Attach(this);
        tool->SetPointPicking(TRUE);
    }
}

void CSliderTabFilterPage::AskForPreview()
{
    if (IFilterCB* host = GetHost())
        host->RequestPreview(FALSE);
}

// ---- Settings ----------------------------------------------------------------------------------------

SliderEffectValues CSliderTabFilterPage::Values()
{
    SliderEffectValues v;
    for (int i = 0; i < sliderCount_; ++i)
        v.sliders[static_cast<std::size_t>(i)] = Slider(i).GetPos();
    v.angle = angleEnabled_ ? angle_.GetAngle(TRUE) : 0;
    v.button1 = group_.First() && group_.First()->isChecked() ? 1 : 0;
    v.button2 = group_.Second() && group_.Second()->isChecked() ? 1 : 0;
    v.colour = colorEnabled_ ? colour_.GetColor() : 0;
    v.useImage = colour_.IsChecked() ? 1 : 0;
    v.seed = Seed();
    return v;
}

void CSliderTabFilterPage::WriteSettingsDocument(std::string* out)
{
    const SliderEffectValues v = Values();
    CommandDocument document;
    document.CreateCommandDocument(caption_.c_str());
    for (int i = 0; i < sliderCount_; ++i)
        document.SetIntParameter(ParameterId(setups_[static_cast<std::size_t>(i)].caption).c_str(),
                                 v.sliders[static_cast<std::size_t>(i)]);
    if (angleEnabled_)
        document.SetIntParameter("Angle", v.angle);
    if (group_.First())
        document.SetIntParameter("Button1", v.button1);
    if (group_.Second())
        document.SetIntParameter("Button2", v.button2);
    if (colorEnabled_) {
        document.SetIntParameter("Color", static_cast<int>(v.colour));
        if (colour_.CheckBox())
            document.SetIntParameter("ColorButton", v.useImage);
    }
    if (randomSeedEnabled_)
        document.SetIntParameter("RandomSeed", v.seed);
    document.Write(*out);
}

void CSliderTabFilterPage::LoadSettings(FilterSettings* settings)
{
    CommandDocument document;
    if (settings)
        document.ReadSettings(*settings);
    int value = 0;
    const auto read = [&document, &value](const char* id) { return document.GetIntParameter(id, &value) != FALSE; };
    // A slider whose parameter is missing goes back to its own default, never to the value read
    // for the slider before it.
    for (int i = 0; i < sliderCount_; ++i) {
        const SliderSetup& setup = setups_[static_cast<std::size_t>(i)];
        Slider(i).SetPos(read(ParameterId(setup.caption).c_str()) ? value : setup.value);
    }
    if (angleEnabled_ && read("Angle"))
        angle_.SetAngle(value, TRUE, TRUE);
    if (group_.First() && read("Button1"))
        group_.SetFirstChecked(value);
    if (group_.Second() && read("Button2"))
        group_.SetSecondChecked(value);
    if (colorEnabled_ && read("Color"))
        colour_.SetColor(static_cast<COLORREF>(value));
    if (colour_.CheckBox() && read("ColorButton"))
        colour_.SetChecked(value);
    if (randomSeedEnabled_ && read("RandomSeed"))
        SetSeed(value);
    AskForPreview();
}

void CSliderTabFilterPage::AddDefaultPresets(IDefaultConfigListSet*)
{
    // No sheet gives its slider pages built-in presets.
}

// ---- Page services -------------------------------------------------------------------------------------

BOOL CSliderTabFilterPage::GetPageInfo(FilterInfo* info, IFilterCB* host)
{
    SetHost(host);
    info->Flags = infoFlags;
    info->PreviewFlags = infoPreviewFlags;
    GetFilterName(info->Name, 0);
    return TRUE;
}

int CSliderTabFilterPage::GetFilterName(char* buffer, int)
{
    return CopyFilterName(buffer, caption_);
}

BOOL CSliderTabFilterPage::SupportsPixelFormat(int code)
{
    return std::find(supportedFormats_.begin(), supportedFormats_.end(), code) != supportedFormats_.end();
}

BOOL CSliderTabFilterPage::RenderFilter(Dib* source, Dib** result, const RECT* area, int scaleNumerator,
                                        int scaleDenominator, ProgressFn progress, void* progressContext,
                                        const RenderOptions*)
{
    if (!source || !result)
        return FALSE;
    const int format = source->GetPixelFormat();
    contours_.SetSameSource(IsRenderKeyUnchanged(scaleNumerator, scaleDenominator, area, format) != FALSE);
    Dib* made = RenderSliderEffect(effectType, contours_, source, Values(), progress, progressContext);
    if (!made)
        return FALSE;
    SetRenderKey(scaleNumerator, scaleDenominator, area, format);
    *result = made;
    return TRUE;
}

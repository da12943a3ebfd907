#include "editing/pages/CurvesDlg.h"

#include "editing/manager/CommandDocument.h"
#include "editing/pages/ExposureBrightnessDlg.h"
#include "editing/pages/GradientWindow.h"
#include "editing/widgets/CurveControl.h"
#include "imaging/Operations.h"
#include "platform/ui/DialogTemplateList.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/ImageResources.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QPainter>

namespace {

enum : UINT {
    IDS_CURVES_RGB = 26634,
    IDS_COLOUR_CONVERSION = 26685,
    IDS_CHANNEL_RED = 26697,
    IDS_CHANNEL_GREEN = 26698,
    IDS_CHANNEL_BLUE = 26699,
    IDS_CURVES_NAME = 26790,
    IDS_OUTPUT = 26815,
};

const StringResource kCurvesStrings[] = {
    {IDS_CURVES_RGB, "RGB"},  {IDS_COLOUR_CONVERSION, "色彩轉換"}, {IDS_CHANNEL_RED, "紅"}, {IDS_CHANNEL_GREEN, "綠"},
    {IDS_CHANNEL_BLUE, "藍"}, {IDS_CURVES_NAME, "曲線"},           {IDS_OUTPUT, "輸出"},
};

constexpr DWORD kCurvesChild = DWORD{WS_VISIBLE} | DWORD{WS_TABSTOP};
// The curve group is placed in pixels by the page (LayOut): the stored points are pixels of a
// curve control of the standard size.
const DialogItemResource kCurvesItems[] = {
    {"Static", "頻道:", 0xFFFF, 7, 38, 28, 9, WS_VISIBLE},
    {"ComboBox", "", IDC_CURVES_CHANNEL, 36, 36, 60, 14, kCurvesChild | CBS_DROPDOWNLIST},
    {"Button", "顯示統計圖", IDC_CURVES_HISTOGRAM, 104, 37, 88, 12, kCurvesChild | BS_AUTOCHECKBOX},
    {"CurveControl", "", IDC_CURVES_CURVE, 24, 54, 110, 110, kCurvesChild},
    {"CGradientWindow", "", IDC_CURVES_OUTPUT_RAMP, 18, 54, 4, 110, WS_VISIBLE},
    {"CGradientWindow", "", IDC_CURVES_INPUT_RAMP, 24, 166, 110, 4, WS_VISIBLE},
    {"Button", "重設", IDC_CURVES_RESET, 140, 180, 45, 14, kCurvesChild},
    {"Button", "", IDC_EXPOSURE_WARNING, 7, 200, 16, 14, kCurvesChild | BS_AUTOCHECKBOX},
    {"Static", "曝光警告", IDC_EXPOSURE_WARNING_LABEL, 26, 203, 80, 9, WS_VISIBLE},
};
const DialogResource kCurvesTemplate = {
    "", 0, 0, 196, 250, DS_SETFONT, "MS Shell Dlg", 8, kCurvesItems, std::size(kCurvesItems)};

// The list's entries in order, as channel indexes.
constexpr int kListChannels[] = {3, 0, 2, 1};

HINSTANCE CurvesModule()
{
    static HINSTANCE module = [] {
        HINSTANCE m = RegisterStringTable("LumvexEditingCurves", kCurvesStrings);
        RegisterDialog(m, IDD_CURVES, kCurvesTemplate);
        RegisterIconGroup(m, IDI_EXPOSURE_WARNING, {ExposureWarningIcon()});
        return m;
    }();
    return module;
}
[[maybe_unused]] const bool kCurvesTemplatesListed = ListDialogTemplates([] { CurvesModule(); });

std::string CurvesText(UINT id)
{
    const char* text = FindResourceString(CurvesModule(), id);
    return text ? text : "";
}

CGradientWindow* Ramp(QWidget* page, int id)
{
    return dynamic_cast<CGradientWindow*>(GetDlgItem(page, id));
}

} // namespace

CCurvesDlg::CCurvesDlg() : CTabFilterPage(IDD_CURVES)
{
    RegisterCurveControlClass();
    for (std::vector<int>& table : tables_)
        table.assign(256, 0);
    for (std::vector<int>& table : deep_)
        table.assign(65536, 0);
    Commands().On(IDC_CURVES_HISTOGRAM, [this] { OnHistogramBox(); });
    Commands().On(IDC_CURVES_RESET, [this] {
        ResetCurves();
        AskForPreview();
    });
    Commands().On(IDC_EXPOSURE_WARNING, [this] {
        WriteExposureWarningValue(IsWarningTicked() ? 1 : 0);
        AskForPreview();
    });
}

// The control keeps a pointer to the page's histogram: it lets go first.
CCurvesDlg::~CCurvesDlg()
{
    Send(CRV_SETHISTOGRAM, 0, 0);
}

BOOL CCurvesDlg::CreatePage(QWidget* parent)
{
    return CreateFromTemplate(CurvesModule(), parent);
}

BOOL CCurvesDlg::GetPageInfo(FilterInfo* info, IFilterCB* host)
{
    SetHost(host);
    info->Flags = 71;
    info->PreviewFlags = 69;
    CopyFilterName(info->Name, CurvesText(IDS_CURVES_NAME));
    return TRUE;
}

int CCurvesDlg::GetFilterName(char* buffer, int)
{
    return CopyFilterName(buffer, CurvesText(IDS_CURVES_NAME));
}

BOOL CCurvesDlg::SupportsPixelFormat(int code)
{
    return code == PF_RGB24 || code == PF_RGB48 ? TRUE : FALSE;
}

BOOL CCurvesDlg::RenderFilter(Dib* source, Dib** result, const RECT*, int, int, ProgressFn progress,
                              void* progressContext, const RenderOptions* options)
{
    if (!source || !source->header || !result)
        return FALSE;
    const bool deep = source->header->biBitCount == 64;
    const auto& t = deep ? deep_ : tables_;
    const bool preview = options && options->preview;
    const bool overlay = preview && ((IsWarningTicked() != 0) != (options && options->showWarning));
    Dib* made =
        ApplyCurvesDib(source, t[3].data(), t[0].data(), t[2].data(), t[1].data(), progress, progressContext, overlay);
    if (!made)
        return FALSE;
    *result = made;
    return TRUE;
}

void CCurvesDlg::WriteSettingsDocument(std::string* out)
{
    *out = values_.Document(IsWarningTicked() ? 1 : 0);
}

// A document the point lists cannot hold is refused whole: the present curves stay.
void CCurvesDlg::LoadSettings(FilterSettings* settings)
{
    CommandDocument document;
    if (settings)
        document.ReadSettings(*settings);
    if (values_.Read(document)) {
        if (auto* box = qobject_cast<QAbstractButton*>(Item(IDC_CURVES_HISTOGRAM)))
            box->setChecked(values_.showHistogram == 1);
        if (auto* list = qobject_cast<QComboBox*>(Item(IDC_CURVES_CHANNEL)))
            list->setCurrentIndex(values_.currentSelection);
        for (int id : {IDC_CURVES_INPUT_RAMP, IDC_CURVES_OUTPUT_RAMP})
            if (CGradientWindow* ramp = Ramp(this, id))
                ramp->SetChannel(values_.currentChannel);
        int warning = 0;
        document.GetIntParameter("Warning", &warning);
        SetWarningBox(warning ? TRUE : FALSE);
        Reload();
        update();
    }
    AskForPreview();
}

void CCurvesDlg::AddDefaultPresets(IDefaultConfigListSet* list)
{
    CurvesSettings preset;
    for (CurvesSettings::Points& points : preset.points)
        points = {{30, 10}, {60, 80}};
    const std::string text = preset.Document(0);
    list->AddPreset(CurvesText(IDS_COLOUR_CONVERSION).c_str(), static_cast<int>(text.size() + 1), text.c_str());
}

void CCurvesDlg::OnPageActivated()
{
    SetWarningBox(ReadExposureWarningValue() ? TRUE : FALSE);
}

void CCurvesDlg::ResetSettings()
{
    ResetCurves();
    AskForPreview();
}

void CCurvesDlg::SetHistogramSource(Dib* image)
{
    if (!image)
        return;
    histogram_.Compute(image);
    update();
    if (curve_)
        curve_->update();
}

void CCurvesDlg::RefreshFromCurrentImage()
{
    SetHistogramSource(GetHost() ? GetHost()->GetSourceDib(FALSE) : nullptr);
}

// ---- The window ------------------------------------------------------------------------------------

BOOL CCurvesDlg::OnInitDialog()
{
    CTabFilterPage::OnInitDialog();
    if (auto* box = qobject_cast<QAbstractButton*>(Item(IDC_EXPOSURE_WARNING)))
        box->setIcon(QIcon(QPixmap::fromImage(LoadIconImage(CurvesModule(), IDI_EXPOSURE_WARNING, 16, 16))));
    curve_ = dynamic_cast<CurveControl*>(Item(IDC_CURVES_CURVE));
    for (int id : {IDC_CURVES_INPUT_RAMP, IDC_CURVES_OUTPUT_RAMP}) {
        auto* ramp = new CGradientWindow;
        if (!ReplaceDlgItem(this, id, ramp))
            delete ramp;
    }
    LayOut();
    if (auto* list = qobject_cast<QComboBox*>(Item(IDC_CURVES_CHANNEL))) {
        for (UINT id : {IDS_CURVES_RGB, IDS_CHANNEL_RED, IDS_CHANNEL_GREEN, IDS_CHANNEL_BLUE})
            list->addItem(QString::fromStdString(CurvesText(id)));
        list->setCurrentIndex(0);
    }
    values_.currentChannel = CurvesSettings::kMaster;
    values_.currentSelection = 0;
    if (CGradientWindow* ramp = Ramp(this, IDC_CURVES_INPUT_RAMP))
        ramp->SetHorizontalGradient();
    if (CGradientWindow* ramp = Ramp(this, IDC_CURVES_OUTPUT_RAMP))
        ramp->SetVerticalGradient();
    for (int id : {IDC_CURVES_INPUT_RAMP, IDC_CURVES_OUTPUT_RAMP})
        if (CGradientWindow* ramp = Ramp(this, id))
            ramp->SetChannel(CurvesSettings::kMaster);
    if (auto* box = qobject_cast<QAbstractButton*>(Item(IDC_CURVES_HISTOGRAM)))
        box->setChecked(true);
    values_.showHistogram = 1;
    Send(CRV_SHOWHISTOGRAM, 0, 1);
    for (int c : {0, 2, 1, 3})
        Capture(c);
    RefreshFromCurrentImage();
    Send(CRV_SETCHANNEL, 0, CurvesSettings::kMaster);
    Send(CRV_SETHISTOGRAM, 0, reinterpret_cast<LPARAM>(&histogram_));
    OnPageActivated();
    AskForPreview();
    return TRUE;
}

// The curve control at its standard size, the output ramp left of it and the input ramp with its
// caption under it; the reset button and the warning box below.
void CCurvesDlg::LayOut()
{
    QWidget* list = Item(IDC_CURVES_CHANNEL);
    const int top = list ? list->geometry().bottom() + 12 : 60;
    const QRect curve(44, top, kCurveWidth, kCurveHeight);
    if (curve_) {
        // A hidden control hears of its size only when shown: its identity pair is set now.
        curve_->setGeometry(curve);
        Send(CRV_RESET, 0, 0);
    }
    if (QWidget* ramp = Item(IDC_CURVES_OUTPUT_RAMP))
        ramp->setGeometry(curve.left() - 10, curve.top(), 6, curve.height());
    if (QWidget* ramp = Item(IDC_CURVES_INPUT_RAMP))
        ramp->setGeometry(curve.left(), curve.bottom() + 5, curve.width(), 6);
    auto* input = new QLabel(QStringLiteral("輸入"), this);
    input->adjustSize();
    input->move(curve.center().x() - input->width() / 2, curve.bottom() + 14);
    int y = input->geometry().bottom() + 8;
    if (QWidget* reset = Item(IDC_CURVES_RESET))
        reset->move(curve.right() - reset->width(), y);
    if (QWidget* box = Item(IDC_EXPOSURE_WARNING)) {
        y += 32;
        box->move(7, y);
        if (QWidget* label = Item(IDC_EXPOSURE_WARNING_LABEL))
            label->move(box->geometry().right() + 6, y + (box->height() - label->height()) / 2);
    }
    setMinimumSize(std::max(width(), curve.right() + 16), std::max(height(), y + 40));
}

void CCurvesDlg::paintEvent(QPaintEvent* event)
{
    CTabFilterPage::paintEvent(event);
    QPainter painter(this);
    painter.setFont(font());
    painter.translate(19, height() / 2);
    painter.rotate(90); // read downwards
    painter.drawText(0, 0, QString::fromStdString(CurvesText(IDS_OUTPUT)));
}

// ---- Curves ------------------------------------------------------------------------------------------

LRESULT CCurvesDlg::Send(UINT message, WPARAM wParam, LPARAM lParam)
{
    return curve_ ? SendMessage(WindowHandle(curve_.data()), message, wParam, lParam) : 0;
}

void CCurvesDlg::SetPoints(const CurvesSettings::Points& points)
{
    std::vector<int> pairs;
    for (const auto& [x, y] : points) {
        pairs.push_back(x);
        pairs.push_back(y);
    }
    Send(CRV_SETPOINTS, points.size(), reinterpret_cast<LPARAM>(pairs.data()));
}

// The control's curve into the channel's tables and point list.
void CCurvesDlg::Capture(int channel)
{
    if (!curve_)
        return;
    Send(CRV_GETMAP, 256, reinterpret_cast<LPARAM>(tables_[channel].data()));
    Send(CRV_GETMAP, 65536, reinterpret_cast<LPARAM>(deep_[channel].data()));
    int count = 0;
    std::vector<int> pairs(2 * kMaxCurvePoints);
    Send(CRV_GETPOINTS, reinterpret_cast<WPARAM>(&count), reinterpret_cast<LPARAM>(pairs.data()));
    CurvesSettings::Points points;
    for (int i = 0; i < count && i < kMaxCurvePoints; ++i)
        points.emplace_back(pairs[2 * i], pairs[2 * i + 1]);
    if (points.size() >= 2)
        values_.points[channel] = std::move(points);
}

// Every stored curve sampled through the control, which then shows the current channel.
void CCurvesDlg::Reload()
{
    for (int c : {1, 0, 2, 3}) {
        SetPoints(values_.points[c]);
        Send(CRV_GETMAP, 256, reinterpret_cast<LPARAM>(tables_[c].data()));
        Send(CRV_GETMAP, 65536, reinterpret_cast<LPARAM>(deep_[c].data()));
    }
    SetPoints(values_.points[values_.currentChannel]);
    Send(CRV_SETCHANNEL, 0, values_.currentChannel);
    Send(CRV_SHOWHISTOGRAM, 0, values_.showHistogram);
}

void CCurvesDlg::ResetCurves()
{
    if (!curve_) {
        values_.ResetCurves();
        return;
    }
    for (int c : {0, 2, 1, 3}) {
        Send(CRV_RESET, 0, 0);
        Capture(c);
    }
    SetPoints(values_.points[values_.currentChannel]);
}

void CCurvesDlg::ShowChannel(int channel)
{
    values_.currentChannel = channel;
    for (int id : {IDC_CURVES_INPUT_RAMP, IDC_CURVES_OUTPUT_RAMP})
        if (CGradientWindow* ramp = Ramp(this, id))
            ramp->SetChannel(channel);
    SetPoints(values_.points[channel]);
    Send(CRV_SETCHANNEL, 0, channel);
}

void CCurvesDlg::OnControlNotify(int id, WORD code)
{
    if (id != IDC_CURVES_CHANNEL || code != CBN_SELCHANGE)
        return;
    auto* list = qobject_cast<QComboBox*>(Item(IDC_CURVES_CHANNEL));
    const int index = list ? list->currentIndex() : 0;
    values_.currentSelection = index >= 0 && index < 4 ? index : 0;
    ShowChannel(kListChannels[values_.currentSelection]);
    AskForPreview();
}

void CCurvesDlg::OnHistogramBox()
{
    auto* box = qobject_cast<QAbstractButton*>(Item(IDC_CURVES_HISTOGRAM));
    values_.showHistogram = box && box->isChecked() ? 1 : 0;
    Send(CRV_SHOWHISTOGRAM, 0, values_.showHistogram);
    update();
    if (curve_)
        curve_->update();
}

LRESULT CCurvesDlg::WindowProc(Message& message)
{
    if (message.message == WM_CTRL_CHANGED) {
        Capture(values_.currentChannel);
        AskForPreview();
        return 0;
    }
    return CTabFilterPage::WindowProc(message);
}

// ---- The warning box -------------------------------------------------------------------------------

BOOL CCurvesDlg::IsWarningTicked()
{
    auto* box = qobject_cast<QAbstractButton*>(Item(IDC_EXPOSURE_WARNING));
    return box && box->isChecked() ? TRUE : FALSE;
}

void CCurvesDlg::SetWarningBox(BOOL ticked)
{
    if (auto* box = qobject_cast<QAbstractButton*>(Item(IDC_EXPOSURE_WARNING)))
        box->setChecked(ticked != 0);
}

void CCurvesDlg::AskForPreview()
{
    if (IFilterCB* host = GetHost())
        host->RequestPreview(FALSE);
}

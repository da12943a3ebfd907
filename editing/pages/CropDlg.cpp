#include "editing/pages/CropDlg.h"

#include "controls/SpinButton.h"
#include "core/Formatting.h"
#include "core/RegKey.h"
#include "editing/manager/CommandDocument.h"
#include "editing/manager/HostAppCB.h"
#include "editing/pages/FileSizeEstimate.h"
#include "editing/pages/PageSupport.h"
#include "editing/pages/ResizeDlg.h"
#include "editing/pages/SizePageResources.h"
#include "editing/tools/CropTool.h"
#include "editing/tools/PickingTools.h"
#include "imaging/Geometry.h"
#include "platform/ui/DialogTemplates.h"

#include <QComboBox>
#include <QLineEdit>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace {

constexpr char kOutsideValue[] = "OutsideBrightness";

// The proportion list after "original", with their heights per width; then wallet, square and
// custom.
struct Proportion {
    const char* text;
    double ratio;
};
constexpr Proportion kProportions[] = {{"1 x 1", 1.0},  {"2 x 3", 1.5},  {"3 x 5", 1.6666666666666667},
                                       {"4 x 3", 0.75}, {"4 x 5", 1.25}, {"4 x 6", 1.5},
                                       {"5 x 7", 1.4},  {"8 x 10", 1.25}};

double Number(const std::string& text)
{
    return std::strtod(text.c_str(), nullptr);
}

// A typed length times a typed resolution can be far beyond any size: it is held to int's
// range before it is one (the crop tool refuses what does not fit the picture).
int Rounded(double v)
{
    return pagesupport::ClampedInt(v + 0.5);
}

void FreeDib(Dib* dib)
{
    DeleteDib(dib);
}

} // namespace

CCropDlg::CCropDlg() : CTabFilterPage(IDD_CROP_PAGE) {}

BOOL CCropDlg::CreatePage(QWidget* parent)
{
    return CreateFromTemplate(SizePagesInstance(), parent);
}

BOOL CCropDlg::GetPageInfo(FilterInfo* info, IFilterCB* host)
{
    SetHost(host);
    info->Flags = 134;
    info->PreviewFlags = 1;
    CopyFilterName(info->Name, SizeString(IDS_CROP_NAME));
    return TRUE;
}

int CCropDlg::GetFilterName(char* buffer, int)
{
    return CopyFilterName(buffer, SizeString(IDS_CROP_NAME));
}

CCropTool* CCropDlg::Tool()
{
    IFilterCB* host = GetHost();
    return host ? dynamic_cast<CCropTool*>(host->GetTool()) : nullptr;
}

QComboBox* CCropDlg::List(int id)
{
    return qobject_cast<QComboBox*>(Item(id));
}

// ---- Opening ----------------------------------------------------------------------------------

BOOL CCropDlg::OnInitDialog()
{
    CTabFilterPage::OnInitDialog();
    IFilterCB* host = GetHost();
    if (host)
        host->SelectTool(kCropToolId);
    if (CCropTool* tool = Tool())
        tool->Attach(this);
    ShowText(IDC_ESTIMATE_RESULT, "---");
    CheckDlgButton(this, IDC_CROP_LOCK, BST_UNCHECKED);
    CheckDlgButton(this, IDC_CROP_LANDSCAPE, BST_UNCHECKED);
    EnableDlgItem(this, IDC_CROP_LANDSCAPE, false);
    outside_.SubclassDlgItem(IDC_CROP_OUTSIDE, this);
    outside_.Configure(SliderEditSettings{SizeString(IDS_OUTSIDE_BRIGHTNESS), -50, 0, -40, 0});
    outside_.CreateChildren();
    ReadOutsideBrightness();
    QComboBox* proportions = List(IDC_CROP_PROPORTION);
    proportions->addItem(QString::fromStdString(SizeString(IDS_RATIO_ORIGINAL)));
    for (const Proportion& p : kProportions)
        proportions->addItem(p.text);
    for (UINT id : {IDS_RATIO_WALLET, IDS_RATIO_SQUARE, IDS_RATIO_CUSTOM})
        proportions->addItem(QString::fromStdString(SizeString(id)));
    proportions->setCurrentIndex(0);
    proportions->setEnabled(false);
    const Dib* picture = host ? host->GetSourceDib(FALSE) : nullptr;
    width_ = picture ? picture->GetWidth() : 0;
    height_ = picture ? picture->GetHeight() : 0;
    ratio_ = width_ > 0 ? static_cast<double>(height_) / width_ : 1.0;
    for (UINT id : {IDS_UNIT_PIXELS, IDS_UNIT_INCHES, IDS_UNIT_CENTIMETRES, IDS_UNIT_MILLIMETRES})
        List(IDC_CROP_UNITS)->addItem(QString::fromStdString(SizeString(id)));
    List(IDC_CROP_UNITS)->setCurrentIndex(0);
    units_ = kPixels;
    for (int spinId : {IDC_CROP_WIDTH_SPIN, IDC_CROP_HEIGHT_SPIN, IDC_CROP_RESOLUTION_SPIN}) {
        auto* spin = new CSpinButtonCtrl;
        ReplaceDlgItem(this, spinId, spin);
        if (spinId == IDC_CROP_RESOLUTION_SPIN) {
            spin->SetRange(1, 10000);
            spin->SetBuddy(qobject_cast<QLineEdit*>(Item(IDC_CROP_RESOLUTION)));
            spin->SetBuddyInt(true);
            spin->SetPos(300);
        } else {
            spin->SetRange(-32768, 32767);
            spin->SetPos(-32768);
        }
    }
    ShowText(IDC_CROP_RESOLUTION, "300");
    EnableDlgItem(this, IDC_CROP_RESOLUTION, false);
    Commands().On(IDC_CROP_LOCK, [this] { ClickLock(); });
    Commands().On(IDC_CROP_LANDSCAPE, [this] { ClickLandscape(); });
    Commands().On(IDC_ESTIMATE, [this] { EstimateFileSize(); });
    if (CCropTool* tool = Tool()) {
        RECT frame = tool->GetCropRect();
        if (!tool->fromSelection)
            frame = RECT{width_ / 4, height_ / 4, width_ / 4 + width_ / 2, height_ / 4 + height_ / 2};
        tool->SetCropRect(frame.left, frame.top, frame.right, frame.bottom);
        const SIZE size = tool->GetCropSize();
        ShowCropSize(size.cx, size.cy);
    }
    ready_ = true;
    if (IHostAppCB* app = host ? host->GetHost() : nullptr)
        app->FitImage();
    return TRUE;
}

void CCropDlg::ReadOutsideBrightness()
{
    RegKey key;
    int level = 0; // a key that cannot be made
    const std::string path = SizeString(IDS_OUTSIDE_BRIGHTNESS_KEY);
    if (key.CreateWriteKey(HKEY_CURRENT_USER, path.c_str()) == ERROR_SUCCESS) {
        key.Open(HKEY_CURRENT_USER, path.c_str());
        level = static_cast<int>(key.ReadDword(kOutsideValue, static_cast<DWORD>(-40)));
    }
    outside_.SetPos(std::clamp(level, -50, 0));
    if (CCropTool* tool = Tool())
        tool->SetOutsideBrightness(outside_.GetPos());
}

void CCropDlg::OnOutsideBrightness()
{
    if (CCropTool* tool = Tool())
        tool->SetOutsideBrightness(outside_.GetPos());
    RegKey key;
    if (key.CreateWriteKey(HKEY_CURRENT_USER, SizeString(IDS_OUTSIDE_BRIGHTNESS_KEY).c_str()) == ERROR_SUCCESS)
        key.WriteDword(kOutsideValue, static_cast<DWORD>(outside_.GetPos()));
}

void CCropDlg::ResetSettings()
{
    if (CCropTool* tool = Tool())
        tool->AttachView(nullptr);
}

// ---- Units ------------------------------------------------------------------------------------

int CCropDlg::UnitsFromCombo()
{
    QComboBox* list = List(IDC_CROP_UNITS);
    const std::string text = list ? list->currentText().toStdString() : std::string();
    if (text == SizeString(IDS_UNIT_PIXELS))
        return kPixels;
    if (text == SizeString(IDS_UNIT_INCHES))
        return kInches;
    if (text == SizeString(IDS_UNIT_CENTIMETRES))
        return kCentimetres;
    return kMillimetres;
}

std::string CCropDlg::FormatLength(double value) const
{
    char text[64];
    const char* format = units_ == kInches ? "%8.2f" : units_ == kCentimetres ? "%7.1f" : "%5.0f";
    std::snprintf(text, sizeof text, format, value);
    return text;
}

bool CCropDlg::ConvertUnits(double* a, double* b, int from, int to)
{
    if (from == to)
        return true;
    const int resolution = std::atoi(GetDlgItemText(this, IDC_CROP_RESOLUTION).c_str());
    if ((from == kPixels || to == kPixels) && resolution <= 0)
        return false;
    double f = 1.0;
    if (from == kPixels)
        f = 1.0 / resolution;
    else if (to == kPixels)
        f = resolution;
    if (from == kCentimetres)
        f *= 0.3937;
    else if (to == kCentimetres)
        f *= 2.54000508001016;
    if (from == kMillimetres)
        f *= 0.0394;
    else if (to == kMillimetres)
        f *= 25.38071065989848;
    if (a)
        *a *= f;
    if (b)
        *b *= f;
    return true;
}

// The page's own writing of an edit: no change handling.
void CCropDlg::ShowText(int id, const std::string& text)
{
    ++writing_;
    SetDlgItemText(this, id, text.c_str());
    --writing_;
}

void CCropDlg::ShowCropSize(int width, int height)
{
    double w = width, h = height;
    if (!ConvertUnits(&w, &h, kPixels, UnitsFromCombo()))
        return;
    widthText_ = FormatLength(w);
    heightText_ = FormatLength(h);
    // Through the edits' change handling: the texts are the stored ones, so only the landscape
    // box follows.
    SetDlgItemText(this, IDC_CROP_WIDTH, widthText_.c_str());
    SetDlgItemText(this, IDC_CROP_HEIGHT, heightText_.c_str());
}

void CCropDlg::ChooseUnits(int index)
{
    if (QComboBox* list = List(IDC_CROP_UNITS); list && index >= 0 && index < list->count())
        list->setCurrentIndex(index);
    units_ = UnitsFromCombo();
    if (CCropTool* tool = Tool()) {
        const SIZE size = tool->GetCropSize();
        ShowCropSize(size.cx, size.cy);
    }
    EnableDlgItem(this, IDC_CROP_RESOLUTION, units_ != kPixels);
}

// ---- Typed sizes ------------------------------------------------------------------------------

bool CCropDlg::ValidLength(double value, bool width)
{
    CCropTool* tool = Tool();
    if (!tool)
        return false;
    const POINT origin = tool->GetCropOrigin();
    double room = width ? width_ - origin.x : height_ - origin.y;
    if (!ConvertUnits(&room, nullptr, kPixels, units_))
        return false;
    return value >= 0 && value <= room;
}

void CCropDlg::OnLengthChanged(bool width)
{
    CCropTool* tool = Tool();
    if (!tool)
        return;
    const std::string text = GetDlgItemText(this, width ? IDC_CROP_WIDTH : IDC_CROP_HEIGHT);
    std::string& own = width ? widthText_ : heightText_;
    std::string& other = width ? heightText_ : widthText_;
    const double value = Number(text);
    double partner = Number(other);
    if (!ValidLength(value, width))
        return;
    if (text != own && IsDlgButtonChecked(this, IDC_CROP_LOCK) == BST_CHECKED && ratio_ > 0) {
        partner = width ? value * ratio_ : value / ratio_;
        if (!ValidLength(partner, !width))
            return;
        other = FormatLength(partner);
        ShowText(width ? IDC_CROP_HEIGHT : IDC_CROP_WIDTH, other);
    }
    double w = width ? value : partner, h = width ? partner : value;
    if (text != own) {
        own = text;
        if (ConvertUnits(&w, &h, units_, kPixels))
            tool->SetCropSize(Rounded(w), Rounded(h));
    }
    CheckDlgButton(this, IDC_CROP_LANDSCAPE, w > h ? BST_CHECKED : BST_UNCHECKED);
}

void CCropDlg::StepLength(bool width, int delta)
{
    const double step = units_ == kInches ? 0.01 : units_ == kCentimetres ? 0.1 : 1.0;
    const int id = width ? IDC_CROP_WIDTH : IDC_CROP_HEIGHT;
    const double value = Number(GetDlgItemText(this, id)) + step * delta;
    if (ValidLength(value, width))
        SetDlgItemText(this, id, FormatLength(value).c_str());
}

// The frame keeps its physical size at the new resolution; at 0 nothing changes.
void CCropDlg::OnResolutionChanged()
{
    CCropTool* tool = Tool();
    double w = Number(widthText_), h = Number(heightText_);
    if (tool && ConvertUnits(&w, &h, units_, kPixels))
        tool->SetCropSize(Rounded(w), Rounded(h));
}

// ---- Ratio ------------------------------------------------------------------------------------

void CCropDlg::ApplyRatioToFrame()
{
    if (CCropTool* tool = Tool()) {
        const SIZE size = tool->FitToAspectRatio(ratio_);
        ShowCropSize(size.cx, size.cy);
    }
}

void CCropDlg::ClickLock()
{
    const bool on = IsDlgButtonChecked(this, IDC_CROP_LOCK) == BST_CHECKED;
    EnableDlgItem(this, IDC_CROP_PROPORTION, on);
    EnableDlgItem(this, IDC_CROP_LANDSCAPE, on);
    if (on)
        ApplyRatioToFrame();
    else if (CCropTool* tool = Tool())
        tool->SetAspectRatio(0);
}

void CCropDlg::ClickLandscape()
{
    if (ratio_ > 0)
        ratio_ = 1.0 / ratio_;
    ApplyRatioToFrame();
}

void CCropDlg::ChooseProportion(int index)
{
    QComboBox* list = List(IDC_CROP_PROPORTION);
    if (!list || index < 0 || index >= list->count())
        return;
    list->setCurrentIndex(index);
    RestorePlainCustomEntry(list, index);
    const std::string text = list->itemText(index).toStdString();
    double chosen = 0;
    if (text == SizeString(IDS_RATIO_ORIGINAL))
        chosen = width_ > 0 ? static_cast<double>(height_) / width_ : 1.0;
    else if (text == SizeString(IDS_RATIO_SQUARE))
        chosen = 1.0;
    else if (text == SizeString(IDS_RATIO_WALLET))
        chosen = 1.4;
    for (const Proportion& p : kProportions)
        if (text == p.text)
            chosen = p.ratio;
    if (text == SizeString(IDS_RATIO_CUSTOM)) {
        CResizeCustomRatioDlg dialog(this);
        dialog.SetValues(1, 1);
        dialog.SetRange(1, std::max({width_, height_, 1}));
        if (dialog.DoModal() == IDOK) {
            int w = 1, h = 1;
            dialog.GetValues(&w, &h);
            chosen = static_cast<double>(h) / std::max(1, w);
            char suffix[40];
            std::snprintf(suffix, sizeof suffix, "(%dx%d)", w, h);
            list->setItemText(index, QString::fromStdString(text + suffix));
        }
    }
    // An entry that keeps the ratio (a cancelled dialog, a custom ratio chosen again) is not
    // turned round a second time for landscape.
    if (chosen > 0)
        ratio_ = IsDlgButtonChecked(this, IDC_CROP_LANDSCAPE) == BST_CHECKED ? 1.0 / chosen : chosen;
    ApplyRatioToFrame();
}

// ---- Messages ---------------------------------------------------------------------------------

void CCropDlg::OnControlNotify(int id, WORD code)
{
    if (!ready_)
        return;
    if (code == EN_CHANGE && !writing_) {
        if (id == IDC_CROP_WIDTH || id == IDC_CROP_HEIGHT)
            OnLengthChanged(id == IDC_CROP_WIDTH);
        else if (id == IDC_CROP_RESOLUTION)
            OnResolutionChanged();
    } else if (code == CBN_SELCHANGE && id == IDC_CROP_UNITS) {
        ChooseUnits(List(IDC_CROP_UNITS)->currentIndex());
    } else if (code == CBN_SELCHANGE && id == IDC_CROP_PROPORTION) {
        ChooseProportion(List(IDC_CROP_PROPORTION)->currentIndex());
    }
}

LRESULT CCropDlg::WindowProc(Message& message)
{
    if (message.message == WM_SLIDEREDIT_CHANGED) {
        OnOutsideBrightness();
        return 0;
    }
    if (message.message == WM_NOTIFY) {
        const auto* notice = reinterpret_cast<const NMUPDOWN*>(message.lParam);
        if (notice && notice->hdr.code == UDN_DELTAPOS &&
            (notice->hdr.idFrom == IDC_CROP_WIDTH_SPIN || notice->hdr.idFrom == IDC_CROP_HEIGHT_SPIN)) {
            StepLength(notice->hdr.idFrom == IDC_CROP_WIDTH_SPIN, notice->iDelta);
            return 1; // the spin's own position stays
        }
    }
    return CTabFilterPage::WindowProc(message);
}

void CCropDlg::OnSubjectChanged(int code, const void* data)
{
    if (code == 0 && data) {
        const auto* frame = static_cast<const RECT*>(data);
        ShowCropSize(frame->right - frame->left, frame->bottom - frame->top);
    } else if (code == 1) {
        // The filter panel that holds the sheet applies.
        for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
            if (w->objectName() == QLatin1String("CFilterDlg")) {
                PostMessage(WindowHandle(w), kApplyMessage, 0, 0);
                break;
            }
        }
    }
}

// ---- Rendering and the estimate ----------------------------------------------------------------

RECT CCropDlg::ClippedFrame(const Dib& picture)
{
    RECT r = Tool() ? Tool()->GetCropRect() : RECT{};
    r.right = std::min<LONG>(r.right, picture.GetWidth());
    r.bottom = std::min<LONG>(r.bottom, picture.GetHeight());
    if (r.left > r.right || r.left < 0)
        r.left = 0;
    if (r.top > r.bottom || r.top < 0)
        r.top = 0;
    return r;
}

BOOL CCropDlg::RenderFilter(Dib* source, Dib** result, const RECT*, int, int, ProgressFn progress,
                            void* progressContext, const RenderOptions*)
{
    if (!source || !result || !GetHost() || !Tool())
        return FALSE;
    char text[128];
    std::snprintf(text, sizeof text, "%s %d x %d", SizeString(IDS_ORIGINAL_SIZE).c_str(), source->GetWidth(),
                  source->GetHeight());
    ShowText(IDC_CROP_ORIGINAL_SIZE, text);
    Dib* made = CropDib(source, ClippedFrame(*source), progress, progressContext);
    if (!made)
        return FALSE;
    *result = made;
    return TRUE;
}

void CCropDlg::EstimateFileSize()
{
    IFilterCB* host = GetHost();
    const Dib* picture = host ? host->GetSourceDib(FALSE) : nullptr;
    if (!picture || !Tool())
        return;
    std::unique_ptr<Dib, void (*)(Dib*)> cropped(CropDib(picture, ClippedFrame(*picture), nullptr, nullptr), FreeDib);
    if (!cropped)
        return;
    const LONGLONG size = ::EstimateFileSize(*cropped, static_cast<DWORD>(fileFormat_), nullptr, nullptr);
    if (size < 0)
        return;
    char text[kFileSizeTextSize] = {};
    FormatFileSize(size, text);
    ShowText(IDC_ESTIMATE_RESULT, text);
}

// ---- The document -----------------------------------------------------------------------------

void CCropDlg::WriteSettingsDocument(std::string* out)
{
    const auto index = [this](int id) {
        QComboBox* list = List(id);
        return list ? list->currentIndex() : 0;
    };
    CommandDocument document;
    document.CreateCommandDocument("Crop");
    document.SetIntParameter("CropPortion", IsDlgButtonChecked(this, IDC_CROP_LOCK) == BST_CHECKED);
    document.SetIntParameter("CropLandscape", IsDlgButtonChecked(this, IDC_CROP_LANDSCAPE) == BST_CHECKED);
    document.SetIntParameter("Proportion", index(IDC_CROP_PROPORTION));
    document.SetIntParameter("Units", index(IDC_CROP_UNITS));
    document.SetStringParameter("Width", GetDlgItemText(this, IDC_CROP_WIDTH).c_str());
    document.SetStringParameter("Height", GetDlgItemText(this, IDC_CROP_HEIGHT).c_str());
    document.SetStringParameter("DPI", GetDlgItemText(this, IDC_CROP_RESOLUTION).c_str());
    const RECT r = Tool() ? Tool()->GetCropRect() : RECT{};
    document.SetIntParameter("RectLeft", r.left);
    document.SetIntParameter("RectTop", r.top);
    document.SetIntParameter("RectRight", r.right);
    document.SetIntParameter("RectBottom", r.bottom);
    document.Write(*out);
}

void CCropDlg::LoadSettings(FilterSettings* settings)
{
    CommandDocument document;
    if (settings)
        document.ReadSettings(*settings);
    const auto read = [&document](const char* id, int fallback) {
        int value = fallback;
        document.GetIntParameter(id, &value);
        return value;
    };
    // Texts of at most 10 characters; a missing one keeps what the edit shows.
    const auto text = [&document, this](const char* id, int control) {
        char buffer[11] = {};
        if (document.GetStringParameter(id, buffer, sizeof buffer))
            SetDlgItemText(this, control, buffer);
    };
    const RECT r{read("RectLeft", 0), read("RectTop", 0), read("RectRight", 0), read("RectBottom", 0)};
    const int lock = read("CropPortion", 0), landscape = read("CropLandscape", 0);
    if (QComboBox* list = List(IDC_CROP_PROPORTION); list && read("Proportion", 0) < list->count())
        list->setCurrentIndex(std::max(0, read("Proportion", 0)));
    if (QComboBox* list = List(IDC_CROP_UNITS); list && read("Units", 0) < list->count())
        list->setCurrentIndex(std::max(0, read("Units", 0)));
    text("DPI", IDC_CROP_RESOLUTION);
    CheckDlgButton(this, IDC_CROP_LOCK, lock ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(this, IDC_CROP_LANDSCAPE, landscape ? BST_CHECKED : BST_UNCHECKED);
    ClickLock();
    ChooseUnits(List(IDC_CROP_UNITS)->currentIndex());
    text("Width", IDC_CROP_WIDTH);
    text("Height", IDC_CROP_HEIGHT);
    if (CCropTool* tool = Tool()) {
        tool->SetCropRect(r.left, r.top, r.right, r.bottom);
        // A stored frame without width frees the ratio rather than dividing by it.
        tool->SetAspectRatio(r.right != r.left ? static_cast<double>(r.bottom - r.top) / (r.right - r.left) : 0.0);
    }
    if (IFilterCB* host = GetHost())
        host->RequestPreview(FALSE);
}

// ---- The sheet --------------------------------------------------------------------------------

CCropDlgParent::CCropDlgParent(int pixelFormat, int fileFormat) : CTabFilterSheet("Crop")
{
    if (page_.SupportsPixelFormat(pixelFormat)) {
        AddPage(&page_);
        page_.SetFileFormat(fileFormat);
    }
}

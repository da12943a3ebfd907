#include "editing/pages/ResizeDlg.h"

#include "controls/SpinButton.h"
#include "editing/manager/CommandDocument.h"
#include "editing/pages/PageSupport.h"
#include "editing/pages/SizePageResources.h"
#include "imaging/Geometry.h"
#include "platform/ui/DialogTemplates.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <strings.h>

namespace {

constexpr int kEdits[] = {IDC_RESIZE_PIXEL_WIDTH,    IDC_RESIZE_PIXEL_HEIGHT, IDC_RESIZE_PERCENT_WIDTH,
                          IDC_RESIZE_PERCENT_HEIGHT, IDC_RESIZE_PRINT_WIDTH,  IDC_RESIZE_PRINT_HEIGHT};
constexpr int kSpins[] = {IDC_RESIZE_PIXEL_WIDTH_SPIN,    IDC_RESIZE_PIXEL_HEIGHT_SPIN, IDC_RESIZE_PERCENT_WIDTH_SPIN,
                          IDC_RESIZE_PERCENT_HEIGHT_SPIN, IDC_RESIZE_PRINT_WIDTH_SPIN,  IDC_RESIZE_PRINT_HEIGHT_SPIN};
// Print sizes from 1/100 up to the spins' upper end.
constexpr double kPrintLowest = 0.01;
constexpr double kPrintHighest = 32767;
constexpr int kLargestSide = 5000;
constexpr double kInchesAt300 = 0.0033333333333333335;

// The entries of the ratio list after "original", with their heights per width; custom last.
struct RatioEntry {
    const char* text;
    double ratio;
};
constexpr RatioEntry kRatios[] = {
    {"1 x 1", 1.0}, {"2 x 3", 1.5}, {"3 x 2", 0.6666666666666666}, {"3 x 5", 1.6666666666666667}, {"5 x 3", 0.6}};

int FieldOfEdit(int id)
{
    const auto found = std::find(std::begin(kEdits), std::end(kEdits), id);
    return found == std::end(kEdits) ? -1 : static_cast<int>(found - std::begin(kEdits));
}

double ResizeNumber(const std::string& text)
{
    return std::strtod(text.c_str(), nullptr);
}

// A typed number can be far beyond any size: it is held to int's range before it is one.
int Truncated(double v)
{
    return pagesupport::ClampedInt(v + 0.5);
}

std::string Whole(int value)
{
    return std::to_string(value);
}

std::string Hundredths(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

} // namespace

// ---- The custom ratio dialog ------------------------------------------------------------------

CResizeCustomRatioDlg::CResizeCustomRatioDlg(QWidget* parent) : DialogBase(parent)
{
    LoadTemplate(SizePagesInstance(), IDD_CUSTOM_RATIO);
}

BOOL CResizeCustomRatioDlg::OnInitDialog()
{
    const std::pair<int, int> pairs[] = {{IDC_RATIO_WIDTH, IDC_RATIO_WIDTH_SPIN},
                                         {IDC_RATIO_HEIGHT, IDC_RATIO_HEIGHT_SPIN}};
    for (const auto& [edit, spinId] : pairs) {
        auto* spin = new CSpinButtonCtrl;
        ReplaceDlgItem(this, spinId, spin);
        spin->SetRange(minimum_, maximum_);
        spin->SetBuddy(qobject_cast<QLineEdit*>(Item(edit)));
        spin->SetBuddyInt(true);
        spin->SetPos(edit == IDC_RATIO_WIDTH ? width_ : height_);
    }
    SetDlgItemText(this, IDC_RATIO_WIDTH, Whole(width_).c_str());
    SetDlgItemText(this, IDC_RATIO_HEIGHT, Whole(height_).c_str());
    return TRUE;
}

void CResizeCustomRatioDlg::OnControlNotify(int id, WORD code)
{
    if (code != EN_CHANGE || (id != IDC_RATIO_WIDTH && id != IDC_RATIO_HEIGHT))
        return;
    const int value = std::atoi(GetDlgItemText(this, id).c_str());
    if (value > maximum_)
        SetDlgItemText(this, id, Whole(maximum_).c_str());
    else if (value < minimum_)
        SetDlgItemText(this, id, Whole(minimum_).c_str());
}

void CResizeCustomRatioDlg::OnOK()
{
    width_ = std::atoi(GetDlgItemText(this, IDC_RATIO_WIDTH).c_str());
    height_ = std::atoi(GetDlgItemText(this, IDC_RATIO_HEIGHT).c_str());
    EndDialog(IDOK);
}

void RestorePlainCustomEntry(QComboBox* list, int chosen)
{
    if (!list)
        return;
    const QString plain = QString::fromStdString(SizeString(IDS_RATIO_CUSTOM));
    const int last = list->count() - 1;
    if (last <= 0 || chosen == last || list->itemText(last) == plain)
        return;
    list->setItemText(last, plain);
}

// ---- The resize page --------------------------------------------------------------------------

struct CResizeDlg::Preset {
    UINT name;
    double ratio;
    int keepRatio, pixels, percent;
    int pixelWidth, pixelHeight, percentWidth, percentHeight;
};

namespace {

const struct {
    UINT name;
    double ratio;
    int pixels, percent, pixelWidth, pixelHeight, percentWidth, percentHeight;
} kPresets[] = {
    {IDS_HALF_SIZE, 0, 0, 1, 0, 0, 50, 50},         {IDS_DOUBLE_SIZE, 0, 0, 1, 0, 0, 200, 200},
    {IDS_PRESET_640, 0.75, 1, 0, 640, 480, 0, 0},   {IDS_PRESET_800, 0.75, 1, 0, 800, 600, 0, 0},
    {IDS_PRESET_1024, 0.75, 1, 0, 1024, 768, 0, 0},
};

} // namespace

CResizeDlg::CResizeDlg() : CTabFilterPage(IDD_RESIZE_PAGE) {}

CResizeDlg::~CResizeDlg()
{
    estimator_.Stop();
}

BOOL CResizeDlg::CreatePage(QWidget* parent)
{
    return CreateFromTemplate(SizePagesInstance(), parent);
}

BOOL CResizeDlg::GetPageInfo(FilterInfo* info, IFilterCB* host)
{
    SetHost(host);
    info->Flags = 6;
    info->PreviewFlags = 33;
    CopyFilterName(info->Name, SizeString(IDS_RESIZE_NAME));
    return TRUE;
}

int CResizeDlg::GetFilterName(char* buffer, int)
{
    return CopyFilterName(buffer, SizeString(IDS_RESIZE_NAME));
}

int CResizeDlg::GetPresetKey(char* buffer)
{
    return CopyFilterName(buffer, SizeString(IDS_RESIZE_PRESET_KEY));
}

QComboBox* CResizeDlg::List(int id)
{
    return qobject_cast<QComboBox*>(Item(id));
}

BOOL CResizeDlg::OnInitDialog()
{
    CTabFilterPage::OnInitDialog();
    const Dib* picture = GetHost() ? GetHost()->GetSourceDib(FALSE) : nullptr;
    sized_ = picture && picture->GetWidth() > 0 && picture->GetHeight() > 0;
    width_ = sized_ ? picture->GetWidth() : 100;
    height_ = sized_ ? picture->GetHeight() : 100;
    SetDlgItemText(this, IDC_ESTIMATE_RESULT, "---");
    for (UINT id : {IDS_UNIT_INCHES, IDS_UNIT_CENTIMETRES, IDS_UNIT_MILLIMETRES})
        List(IDC_RESIZE_UNITS)->addItem(QString::fromStdString(SizeString(id)));
    List(IDC_RESIZE_UNITS)->setCurrentIndex(0);
    for (const char* dpi : {"72", "96", "120", "300", "600"})
        List(IDC_RESIZE_RESOLUTION)->addItem(dpi);
    List(IDC_RESIZE_RESOLUTION)->setCurrentIndex(3);
    texts_ = {Whole(width_),
              Whole(height_),
              "100",
              "100",
              Hundredths(width_ * kInchesAt300),
              Hundredths(height_ * kInchesAt300)};
    const int lower[] = {2, 2, 1, 1, -32768, -32768}, upper[] = {5000, 5000, 10000, 10000, 32767, 32767};
    const int position[] = {width_, height_, 100, 100, 0, 0};
    for (int field = 0; field < 6; ++field) {
        auto* spin = new CSpinButtonCtrl;
        ReplaceDlgItem(this, kSpins[field], spin);
        spin->SetRange(lower[field], upper[field]);
        if (field < kPrintWidth) {
            spin->SetBuddy(qobject_cast<QLineEdit*>(Item(kEdits[field])));
            spin->SetBuddyInt(true);
        }
        spin->SetPos(position[field]);
        Write(field, texts_[static_cast<std::size_t>(field)]);
    }
    for (UINT id : {IDC_RESIZE_PRINT_WIDTH, IDC_RESIZE_PRINT_HEIGHT})
        Item(static_cast<int>(id))->installEventFilter(this);
    CheckDlgButton(this, IDC_RESIZE_KEEP_RATIO, BST_CHECKED);
    QComboBox* ratios = List(IDC_RESIZE_RATIO);
    ratios->addItem(QString::fromStdString(SizeString(IDS_RATIO_ORIGINAL)));
    for (const RatioEntry& entry : kRatios)
        ratios->addItem(entry.text);
    ratios->addItem(QString::fromStdString(SizeString(IDS_RATIO_CUSTOM)));
    ratios->setCurrentIndex(0);
    ratio_ = static_cast<double>(height_) / width_;
    for (UINT id = IDS_FILTER_BOX; id <= IDS_FILTER_MITCHELL; ++id)
        List(IDC_RESIZE_FILTER)->addItem(QString::fromStdString(SizeString(id)));
    List(IDC_RESIZE_FILTER)->setCurrentIndex(5);
    // Without a picture of some size there are no pixels to scale from: percent only.
    EnableDlgItem(this, IDC_RESIZE_PIXELS, sized_);
    ChooseMode(sized_ ? kModePixels : kModePercent);
    Commands().On(IDC_RESIZE_PIXELS, [this] { ChooseMode(kModePixels); });
    Commands().On(IDC_RESIZE_PERCENT, [this] { ChooseMode(kModePercent); });
    Commands().On(IDC_RESIZE_ACTUAL, [this] { ChooseMode(kModePrint); });
    Commands().On(IDC_RESIZE_KEEP_RATIO, [this] { ClickKeepRatio(); });
    Commands().On(IDC_ESTIMATE, [this] { EstimateFileSize(); });
    ready_ = true;
    RecomputeForAspectRatio();
    UpdateLinkedFields();
    return TRUE;
}

std::string CResizeDlg::FieldText(int field) const
{
    return texts_[static_cast<std::size_t>(field)];
}

// As the user types it: the edit's change handling runs.
void CResizeDlg::SetFieldText(int field, const std::string& text)
{
    SetDlgItemText(this, kEdits[field], text.c_str());
}

// The page's own writing: stored and shown, without the change handling.
void CResizeDlg::Write(int field, const std::string& text)
{
    texts_[static_cast<std::size_t>(field)] = text;
    ++writing_;
    SetDlgItemText(this, kEdits[field], text.c_str());
    --writing_;
}

int CResizeDlg::Resolution()
{
    QComboBox* list = List(IDC_RESIZE_RESOLUTION);
    return list ? std::atoi(list->currentText().toUtf8().constData()) : 0;
}

double CResizeDlg::UnitFactor()
{
    QComboBox* list = List(IDC_RESIZE_UNITS);
    const std::string unit = list ? list->currentText().toStdString() : std::string();
    if (unit == SizeString(IDS_UNIT_MILLIMETRES))
        return 0.0394;
    if (unit == SizeString(IDS_UNIT_CENTIMETRES))
        return 0.3937;
    return 1.0;
}

void CResizeDlg::Scales(double* sx, double* sy)
{
    switch (mode_) {
    case kModePixels:
        *sx = ResizeNumber(texts_[kPixelWidth]) / width_;
        *sy = ResizeNumber(texts_[kPixelHeight]) / height_;
        break;
    case kModePercent:
        *sx = ResizeNumber(texts_[kPercentWidth]) * 0.01;
        *sy = ResizeNumber(texts_[kPercentHeight]) * 0.01;
        break;
    default: {
        const double dots = Resolution() * UnitFactor();
        *sx = ResizeNumber(texts_[kPrintWidth]) * dots / width_;
        *sy = ResizeNumber(texts_[kPrintHeight]) * dots / height_;
    }
    }
}

bool CResizeDlg::ComputeTargetSize(int* width, int* height) const
{
    if (mode_ < kModePixels || mode_ > kModePrint)
        return false;
    double sx = 0, sy = 0;
    const_cast<CResizeDlg*>(this)->Scales(&sx, &sy);
    *width = std::clamp(Truncated(width_ * sx), 0, kLargestSide);
    *height = std::clamp(Truncated(height_ * sy), 0, kLargestSide);
    return true;
}

void CResizeDlg::ShowMegapixels()
{
    int w = 0, h = 0;
    ComputeTargetSize(&w, &h);
    SetDlgItemText(this, IDC_RESIZE_MEGAPIXELS, Hundredths(static_cast<double>(w) * h * 0.000001).c_str());
}

void CResizeDlg::UpdateLinkedFields()
{
    double sx = 0, sy = 0;
    Scales(&sx, &sy);
    ShowMegapixels();
    const auto put = [this](int field, const std::string& text) {
        if (update_[static_cast<std::size_t>(field)] && text != texts_[static_cast<std::size_t>(field)])
            Write(field, text);
    };
    put(kPercentWidth, Whole(Truncated(sx * 100)));
    put(kPercentHeight, Whole(Truncated(sy * 100)));
    int w = 0, h = 0;
    if (ComputeTargetSize(&w, &h)) {
        put(kPixelWidth, Whole(w));
        put(kPixelHeight, Whole(h));
    }
    // At a resolution of 0 there is no print size: the print fields keep what they show.
    const double dots = Resolution() * UnitFactor();
    if (dots > 0) {
        put(kPrintWidth, Hundredths(width_ * sx / dots));
        put(kPrintHeight, Hundredths(height_ * sy / dots));
    }
    if (IFilterCB* host = GetHost())
        host->RequestPreview(FALSE);
}

void CResizeDlg::RecomputeForAspectRatio()
{
    if (ratio_ == 0)
        ratio_ = static_cast<double>(height_) / width_;
    Write(kPixelHeight, Whole(Truncated(ResizeNumber(texts_[kPixelWidth]) * ratio_)));
    Write(kPercentHeight,
          Whole(Truncated(ResizeNumber(texts_[kPercentWidth]) * width_ * ratio_ * 0.01 / height_ * 100)));
    Write(kPrintHeight, Hundredths(ResizeNumber(texts_[kPrintWidth]) * ratio_));
}

void CResizeDlg::OnFieldChanged(int field)
{
    const std::string text = GetDlgItemText(this, kEdits[field]);
    update_[static_cast<std::size_t>(field)] = 0;
    if (IsDlgButtonChecked(this, IDC_RESIZE_KEEP_RATIO) != BST_CHECKED) {
        texts_[static_cast<std::size_t>(field)] = text;
        UpdateLinkedFields();
    } else if (text != texts_[static_cast<std::size_t>(field)]) {
        texts_[static_cast<std::size_t>(field)] = text;
        FollowPartner(field);
        UpdateLinkedFields();
    }
    update_[static_cast<std::size_t>(field)] = 1;
}

void CResizeDlg::FollowPartner(int field)
{
    const double q = ratio_ > 0 ? ratio_ : static_cast<double>(height_) / width_;
    const double v = ResizeNumber(texts_[static_cast<std::size_t>(field)]);
    const double w = width_, h = height_;
    switch (field) {
    case kPixelWidth:
        Write(kPixelHeight, Whole(Truncated(v * q)));
        break;
    case kPixelHeight:
        Write(kPixelWidth, Whole(Truncated(v / q)));
        break;
    case kPercentWidth:
        Write(kPercentHeight, Whole(Truncated(v * w * 0.01 * q / h * 100)));
        break;
    case kPercentHeight:
        Write(kPercentWidth, Whole(Truncated(v * h * 0.01 / q / w * 100)));
        break;
    case kPrintWidth:
        Write(kPrintHeight, Hundredths(v * q));
        break;
    default:
        Write(kPrintWidth, Hundredths(v / q));
        break;
    }
}

void CResizeDlg::EnableGroups()
{
    for (int field = 0; field < 6; ++field) {
        const bool on = field / 2 == mode_;
        EnableDlgItem(this, kEdits[field], on);
        EnableDlgItem(this, kSpins[field], on);
    }
    EnableDlgItem(this, IDC_RESIZE_UNITS, mode_ == kModePrint);
    EnableDlgItem(this, IDC_RESIZE_RESOLUTION, mode_ == kModePrint);
}

void CResizeDlg::ChooseMode(int mode)
{
    if (mode == kModePixels && !sized_)
        mode = kModePercent;
    CheckDlgButton(this, IDC_RESIZE_PIXELS, mode == kModePixels ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(this, IDC_RESIZE_PERCENT, mode == kModePercent ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(this, IDC_RESIZE_ACTUAL, mode == kModePrint ? BST_CHECKED : BST_UNCHECKED);
    mode_ = mode;
    EnableGroups();
}

void CResizeDlg::ClickKeepRatio()
{
    const bool on = IsDlgButtonChecked(this, IDC_RESIZE_KEEP_RATIO) == BST_CHECKED;
    EnableDlgItem(this, IDC_RESIZE_RATIO, on);
    if (on)
        RecomputeForAspectRatio();
    if (IFilterCB* host = GetHost())
        host->RequestPreview(FALSE);
}

void CResizeDlg::ChooseRatio(int index)
{
    QComboBox* list = List(IDC_RESIZE_RATIO);
    if (!list || index < 0 || index >= list->count())
        return;
    list->setCurrentIndex(index);
    RestorePlainCustomEntry(list, index);
    const std::string text = list->itemText(index).toStdString();
    if (text == SizeString(IDS_RATIO_ORIGINAL))
        ratio_ = static_cast<double>(height_) / width_;
    for (const RatioEntry& entry : kRatios)
        if (text == entry.text)
            ratio_ = entry.ratio;
    if (text == SizeString(IDS_RATIO_CUSTOM)) {
        CResizeCustomRatioDlg dialog(this);
        dialog.SetValues(customWidth_, customHeight_);
        dialog.SetRange(1, 1000);
        if (dialog.DoModal() == IDOK) {
            dialog.GetValues(&customWidth_, &customHeight_);
            ratio_ = static_cast<double>(customHeight_) / std::max(1, customWidth_);
            char suffix[40];
            std::snprintf(suffix, sizeof suffix, "(%dx%d)", customWidth_, customHeight_);
            list->setItemText(index, QString::fromStdString(text + suffix));
        }
    }
    RecomputeForAspectRatio();
    UpdateLinkedFields();
}

void CResizeDlg::TypeResolution()
{
    QComboBox* list = List(IDC_RESIZE_RESOLUTION);
    if (!list)
        return;
    const std::string text = list->currentText().toStdString();
    const long value = std::min(1000L, std::strtol(text.c_str(), nullptr, 10));
    const std::string shown = std::to_string(value);
    if (strcasecmp(shown.c_str(), text.c_str()) != 0) {
        list->setEditText(QString::fromStdString(shown));
        if (QLineEdit* edit = list->lineEdit())
            edit->setCursorPosition(static_cast<int>(shown.size()));
    }
    UpdateLinkedFields();
    ShowMegapixels();
    if (IFilterCB* host = GetHost())
        host->RequestPreview(FALSE);
}

void CResizeDlg::ClampPrintField(int field)
{
    const double v = ResizeNumber(GetDlgItemText(this, kEdits[field]));
    if (v > kPrintHighest)
        SetFieldText(field, Hundredths(kPrintHighest));
    else if (v < kPrintLowest)
        SetFieldText(field, Hundredths(kPrintLowest));
}

void CResizeDlg::StepPrintField(int field, int delta)
{
    const double v = ResizeNumber(GetDlgItemText(this, kEdits[field])) + delta * 0.01;
    if (v >= kPrintLowest && v <= kPrintHighest)
        SetFieldText(field, Hundredths(v));
}

bool CResizeDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        if (watched == Item(IDC_RESIZE_PRINT_WIDTH))
            ClampPrintField(kPrintWidth);
        else if (watched == Item(IDC_RESIZE_PRINT_HEIGHT))
            ClampPrintField(kPrintHeight);
    }
    return CTabFilterPage::eventFilter(watched, event);
}

void CResizeDlg::OnControlNotify(int id, WORD code)
{
    if (!ready_)
        return;
    const int field = FieldOfEdit(id);
    if (code == EN_CHANGE && field >= 0) {
        if (!writing_)
            OnFieldChanged(field);
        return;
    }
    if (id == IDC_RESIZE_RESOLUTION && code == CBN_EDITCHANGE) {
        TypeResolution();
    } else if ((id == IDC_RESIZE_RESOLUTION || id == IDC_RESIZE_UNITS) && code == CBN_SELCHANGE) {
        UpdateLinkedFields();
        ShowMegapixels();
        if (IFilterCB* host = GetHost())
            host->RequestPreview(FALSE);
    } else if (id == IDC_RESIZE_RATIO && code == CBN_SELCHANGE) {
        ChooseRatio(List(IDC_RESIZE_RATIO)->currentIndex());
    } else if (id == IDC_RESIZE_FILTER && code == CBN_SELCHANGE) {
        if (IFilterCB* host = GetHost())
            host->RequestPreview(FALSE);
    }
}

LRESULT CResizeDlg::WindowProc(Message& message)
{
    switch (message.message) {
    case WM_ESTIMATE_SPIN:
        if (estimator_.IsCurrent(message.wParam))
            SetDlgItemText(this, IDC_ESTIMATE_RESULT, estimator_.NextSpinnerText().c_str());
        return 0;
    case WM_ESTIMATE_DONE:
        if (const std::string* text = message.PayloadAs<std::string>(); text && estimator_.IsCurrent(message.wParam))
            SetDlgItemText(this, IDC_ESTIMATE_RESULT, text->c_str());
        return 0;
    case WM_NOTIFY: {
        const auto* notice = reinterpret_cast<const NMUPDOWN*>(message.lParam);
        if (!notice || notice->hdr.code != UDN_DELTAPOS)
            break;
        if (notice->hdr.idFrom == IDC_RESIZE_PRINT_WIDTH_SPIN)
            StepPrintField(kPrintWidth, notice->iDelta);
        else if (notice->hdr.idFrom == IDC_RESIZE_PRINT_HEIGHT_SPIN)
            StepPrintField(kPrintHeight, notice->iDelta);
        else
            break;
        return 1; // the print spins only report steps
    }
    default:
        break;
    }
    return CTabFilterPage::WindowProc(message);
}

void CResizeDlg::EstimateFileSize()
{
    IFilterCB* host = GetHost();
    const Dib* picture = host ? host->GetSourceDib(FALSE) : nullptr;
    int w = 0, h = 0;
    if (!picture || !ComputeTargetSize(&w, &h))
        return;
    estimator_.Start(*picture, static_cast<DWORD>(fileFormat_), w, h, WindowHandle(this));
}

BOOL CResizeDlg::RenderFilter(Dib* source, Dib** result, const RECT*, int, int, ProgressFn progress,
                              void* progressContext, const RenderOptions*)
{
    estimator_.Cancel();
    int w = 0, h = 0;
    if (!source || !result || !ComputeTargetSize(&w, &h))
        return FALSE;
    w = std::max(3, w);
    h = std::max(3, h);
    if (w == source->GetWidth() && h == source->GetHeight())
        return FALSE;
    QComboBox* filters = List(IDC_RESIZE_FILTER);
    const int filter = filters ? std::max(0, filters->currentIndex()) : 5;
    Dib* made = ResampleDibOrNull(source, w, h, filter, progress, progressContext);
    if (!made)
        return FALSE;
    *result = made;
    return TRUE;
}

// ---- The document -----------------------------------------------------------------------------

std::string CResizeDlg::Document(const Preset& p)
{
    CommandDocument document;
    document.CreateCommandDocument("Resize");
    document.SetIntParameter("ActualUnit", 0);
    document.SetIntParameter("ActualResolution", 300);
    document.SetIntParameter("AspectRatioSel", 0);
    document.SetFloatParameter("AspectRatio", p.ratio);
    document.SetIntParameter("Filter", 5);
    document.SetIntParameter("KeepAspectRatio", p.keepRatio);
    document.SetIntParameter("RadioPixels", p.pixels);
    document.SetIntParameter("RadioPercent", p.percent);
    document.SetIntParameter("RadioActual", 0);
    document.SetIntParameter("EditPixelWidth", p.pixelWidth);
    document.SetIntParameter("EditPixelHeight", p.pixelHeight);
    document.SetIntParameter("EditPercentWidth", p.percentWidth);
    document.SetIntParameter("EditPercentHeight", p.percentHeight);
    document.SetIntParameter("EditActualWidth", 0);
    document.SetIntParameter("EditActualHeight", 0);
    std::string text;
    document.Write(text);
    return text;
}

void CResizeDlg::AddDefaultPresets(IDefaultConfigListSet* list)
{
    for (const auto& row : kPresets) {
        const Preset preset{row.name,        row.ratio,        0,
                            row.pixels,      row.percent,      row.pixelWidth,
                            row.pixelHeight, row.percentWidth, row.percentHeight};
        const std::string text = Document(preset);
        list->AddPreset(SizeString(row.name).c_str(), static_cast<int>(text.size() + 1), text.c_str());
    }
}

void CResizeDlg::WriteSettingsDocument(std::string* out)
{
    const auto index = [this](int id) {
        QComboBox* list = List(id);
        return list ? list->currentIndex() : 0;
    };
    CommandDocument document;
    document.CreateCommandDocument("Resize");
    document.SetIntParameter("ActualUnit", index(IDC_RESIZE_UNITS));
    document.SetIntParameter("ActualResolution", Resolution());
    document.SetIntParameter("AspectRatioSel", index(IDC_RESIZE_RATIO));
    document.SetFloatParameter("AspectRatio", std::floor(ratio_ * 1000000 + 0.5) / 1000000);
    document.SetIntParameter("Filter", index(IDC_RESIZE_FILTER));
    document.SetIntParameter("KeepAspectRatio", IsDlgButtonChecked(this, IDC_RESIZE_KEEP_RATIO) == BST_CHECKED);
    document.SetIntParameter("RadioPixels", mode_ == kModePixels);
    document.SetIntParameter("RadioPercent", mode_ == kModePercent);
    document.SetIntParameter("RadioActual", mode_ == kModePrint);
    const char* names[] = {"EditPixelWidth",    "EditPixelHeight", "EditPercentWidth",
                           "EditPercentHeight", "EditActualWidth", "EditActualHeight"};
    for (int field = 0; field < 6; ++field) {
        const int value =
            field / 2 == mode_ ? pagesupport::ClampedInt(ResizeNumber(texts_[static_cast<std::size_t>(field)])) : 0;
        document.SetIntParameter(names[field], value);
    }
    document.Write(*out);
}

void CResizeDlg::LoadMode(CommandDocument& document, int mode)
{
    static const char* const kNames[][2] = {{"EditPixelWidth", "EditPixelHeight"},
                                            {"EditPercentWidth", "EditPercentHeight"},
                                            {"EditActualWidth", "EditActualHeight"}};
    ChooseMode(mode);
    for (int side = 0; side < 2; ++side) {
        const int field = 2 * mode + side;
        // A missing value keeps what the field shows.
        int value = pagesupport::ClampedInt(ResizeNumber(texts_[static_cast<std::size_t>(field)]));
        document.GetIntParameter(kNames[mode][side], &value);
        SetFieldText(field, Whole(value));
        texts_[static_cast<std::size_t>(field)] = Whole(value);
    }
}

void CResizeDlg::LoadSettings(FilterSettings* settings)
{
    CommandDocument document;
    if (settings)
        document.ReadSettings(*settings);
    const auto read = [&document](const char* id) {
        int value = 0;
        document.GetIntParameter(id, &value);
        return value;
    };
    const auto select = [this](int id, int index) {
        if (QComboBox* list = List(id); list && index >= 0 && index < list->count())
            list->setCurrentIndex(index);
    };
    select(IDC_RESIZE_UNITS, read("ActualUnit"));
    List(IDC_RESIZE_RESOLUTION)->setEditText(QString::number(read("ActualResolution")));
    select(IDC_RESIZE_RATIO, read("AspectRatioSel"));
    select(IDC_RESIZE_FILTER, read("Filter"));
    double ratio = 0;
    document.GetFloatParameter("AspectRatio", &ratio);
    ratio_ = ratio;
    CheckDlgButton(this, IDC_RESIZE_KEEP_RATIO, read("KeepAspectRatio") ? BST_CHECKED : BST_UNCHECKED);
    ClickKeepRatio();
    if (read("RadioPixels"))
        LoadMode(document, kModePixels);
    if (read("RadioPercent"))
        LoadMode(document, kModePercent);
    if (read("RadioActual"))
        LoadMode(document, kModePrint);
    if (IFilterCB* host = GetHost())
        host->RequestPreview(FALSE);
}

// ---- The sheet --------------------------------------------------------------------------------

CResizeDlgParent::CResizeDlgParent(int pixelFormat, int fileFormat) : CTabFilterSheet("Resize")
{
    if (page_.SupportsPixelFormat(pixelFormat)) {
        AddPage(&page_);
        page_.SetFileFormat(fileFormat);
    }
}

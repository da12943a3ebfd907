// The General page: gamma, start-up tips, wallpaper, animation, the status bar's date, the
// output date and time formats, the import wizard's welcome and the EXIF rotation; and the
// Dithering page for screens of few colours.

#include "options/OptionsPages.h"

#include "controls/SpinButton.h"
#include "core/Formatting.h"
#include "core/Options.h"
#include "core/OptionsBrowser.h"
#include "core/OptionsFeatures.h"
#include "core/OptionsPanes.h"
#include "core/OptionsViewer.h"
#include "options/OptionsResources.h"
#include "platform/locale/Locale.h"
#include "platform/settings/Registry.h"
#include "platform/ui/DialogTemplates.h"

#include <QComboBox>
#include <QLineEdit>

#include <cmath>
#include <cstdio>

namespace {

constexpr char kPlugInKey[] = "Software\\Qor Systems\\PlugIns\\IDE_QORStd";
constexpr char kExifRotate[] = "ExifRotate";
constexpr int kGammaLow = 10;
constexpr int kGammaHigh = 300;
constexpr double kGammaMin = 0.1;
constexpr double kGammaMax = 3.0;
constexpr int kFormatLimit = 32;

const char* const kDateFormats[] = {
    "yyyy/MM/dd", "M/d/yyyy", "MM/dd/yyyy", "d-MMM-yyyy", "MMMM d, yyyy", "yy/MM/dd", "MM/dd/yy",
    "d/M/yyyy",   "d/M/yy",   "dd/MM/yyyy", "dd/MM/yy",   "MMMM d, yy",   "yyyy/MM",  "M/yyyy",
    "M/yy",       "MM/yyyy",  "MMM-yyyy",   "MMM-yy",     "MMMM-yyyy",    "MMMM-yy",  "MMMM yyyy",
    "M/d",        "M/d/yy",   "MM/yy",      "yy/MM",      "d-MMM",        "d-MMM-yy",
};
const char* const kTimeFormatsAmPm[] = {"HH:mm:ss", "h:mm:ss tt", "HH:mm", "h:mm tt", "mm:ss"};
const char* const kTimeFormats24[] = {"HH:mm:ss", "HH:mm", "mm:ss"};
const char* const kStatusDates[] = {"修改日期", "建立日期", "存取日期", "資料庫日期", "中繼資料 (EXIF) 日期"};

const ControlHelpTopic kGeneralHelp[] = {
    {3267, 701}, {3268, 702}, {3269, 702}, {3302, 703}, {3251, 704}, {3253, 705}, {3270, 706},
    {3714, 707}, {3563, 708}, {3698, 709}, {3438, 710}, {3689, 711}, {3423, 712}, {3727, 713},
};

bool IsFormatLetter(char c, bool time)
{
    return time ? std::string_view("hHmst").find(c) != std::string_view::npos
                : std::string_view("yMdg").find(c) != std::string_view::npos;
}

// The first letter or digit that no format knows; npos when every one passes.
std::size_t FirstForeignLetter(const std::string& format, bool time)
{
    bool quoted = false;
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c == '\'')
            quoted = !quoted;
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!quoted && alnum && !IsFormatLetter(c, time))
            return i;
    }
    return std::string::npos;
}

SYSTEMTIME ToSystemTime(const QDateTime& t)
{
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(t.date().year());
    st.wMonth = static_cast<WORD>(t.date().month());
    st.wDay = static_cast<WORD>(t.date().day());
    st.wDayOfWeek = static_cast<WORD>(t.date().dayOfWeek() % 7);
    st.wHour = static_cast<WORD>(t.time().hour());
    st.wMinute = static_cast<WORD>(t.time().minute());
    st.wSecond = static_cast<WORD>(t.time().second());
    return st;
}

bool TimeLocaleHasAmPm()
{
    SYSTEMTIME st{};
    st.wYear = 2000;
    st.wMonth = 1;
    st.wDay = 1;
    char buffer[64] = {};
    return FormatTimeText(st, "tt", buffer, sizeof buffer) > 1 && buffer[0] != '\0';
}

void FillCombo(QComboBox* combo, const char* const* items, std::size_t count)
{
    if (!combo)
        return;
    combo->clear();
    for (std::size_t i = 0; i < count; ++i)
        combo->addItem(QString::fromUtf8(items[i]));
    if (QLineEdit* edit = combo->lineEdit())
        edit->setMaxLength(kFormatLimit);
}

int ReadExifRotate(bool* keyOpens)
{
    HKEY key = nullptr;
    *keyOpens = RegCreateKeyEx(HKEY_CURRENT_USER, kPlugInKey, KEY_READ | KEY_WRITE, &key) == ERROR_SUCCESS;
    if (!*keyOpens)
        return 1;
    DWORD value = 1;
    DWORD type = 0;
    DWORD size = sizeof(value);
    if (RegQueryValueEx(key, kExifRotate, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof(value))
        value = 1;
    RegCloseKey(key);
    return value != 0 ? 1 : 0;
}

void WriteExifRotate(int on)
{
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, kPlugInKey, KEY_WRITE, &key) != ERROR_SUCCESS)
        return;
    const DWORD value = on ? 1 : 0;
    RegSetValueEx(key, kExifRotate, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
    RegCloseKey(key);
}

} // namespace

LockedSharedPtr<CGlobalOptions> GlobalOptions()
{
    return OptionsGlobalSource() ? OptionsGlobalSource()() : LockedSharedPtr<CGlobalOptions>();
}

std::function<LockedSharedPtr<CGlobalOptions>()>& OptionsGlobalSource()
{
    static std::function<LockedSharedPtr<CGlobalOptions>()> source;
    return source;
}

std::function<void()>& OptionsDecoderReload()
{
    static std::function<void()> reload;
    return reload;
}

bool ParseGammaEdit(const std::string& text, const std::string& separator, double* gamma)
{
    std::string plain = text;
    if (!separator.empty())
        for (std::size_t at = plain.find(separator); at != std::string::npos; at = plain.find(separator, at + 1))
            plain.replace(at, separator.size(), ".");
    for (char c : plain)
        if (!(c >= '0' && c <= '9') && c != '.')
            return false;
    *gamma = ParseCNumber(plain.c_str());
    return true;
}

std::string FormatGammaEdit(double gamma, const std::string& separator)
{
    const int hundredths = static_cast<int>(std::lround(gamma * 100));
    char text[64];
    std::snprintf(text, sizeof text, "%0d%s%02d", hundredths / 100, separator.substr(0, 3).c_str(), hundredths % 100);
    return text;
}

bool IsRenderableFormat(const std::string& format, bool time)
{
    if (FirstForeignLetter(format, time) != std::string::npos)
        return false;
    int quotes = 0;
    for (char c : format)
        quotes += c == '\'';
    return quotes % 2 == 0;
}

COptionsNewDisplayDlg::COptionsNewDisplayDlg(QWidget* parent, COptions* options)
    : COptionsDlgTemplate(parent, options, IDD_OPTIONS_GENERAL, IDS_OPT_GENERAL)
{
    SetHelpTable({std::begin(kGeneralHelp), std::end(kGeneralHelp)});
    Commands().On(3267, [this] {
        UpdateData(true);
        EnableControls();
    });
    for (int radio : {3563, 3698})
        Commands().On(radio, [this] {
            UpdateData(true);
            EnableControls();
            UpdateSample();
        });
    Commands().On(3727, [] { ResourceMessageBox(OptionsModule(), IDS_OPT_EXIF_ROTATE_NOTE, MB_ICONINFORMATION); });
}

std::string COptionsNewDisplayDlg::Separator() const
{
    return GetUserNumberFormat().decimalSeparator.substr(0, 3);
}

void COptionsNewDisplayDlg::PrepareControls()
{
    auto* spin = new CSpinButtonCtrl;
    ReplaceDlgItem(this, 3269, spin);
    spin->SetRange(kGammaLow, kGammaHigh);
    FillCombo(qobject_cast<QComboBox*>(Item(3714)), kStatusDates, std::size(kStatusDates));
    FillCombo(qobject_cast<QComboBox*>(Item(3438)), kDateFormats, std::size(kDateFormats));
    if (TimeLocaleHasAmPm())
        FillCombo(qobject_cast<QComboBox*>(Item(3689)), kTimeFormatsAmPm, std::size(kTimeFormatsAmPm));
    else
        FillCombo(qobject_cast<QComboBox*>(Item(3689)), kTimeFormats24, std::size(kTimeFormats24));
    sampleTime_ = QDateTime::currentDateTime();
}

void COptionsNewDisplayDlg::LoadPage()
{
    COptions* options = Options();
    WithArea(options->GetDisplayOptions(), [this](CDisplayOptions& d) {
        useGamma_.Load(d.useGamma);
        gamma_.Load(std::clamp(d.gammaVal, kGammaMin, kGammaMax));
        showTip_.Load(d.showTipOfDay);
        disableAnimation_.Load(d.useImageAnimation ? 0 : 1);
    });
    if (auto global = GlobalOptions(); !global.IsEmpty())
        WithArea(global, [this](CGlobalOptions& g) { screenCapTips_.Load(g.showScreenCapTips); });
    WithArea(options->GetGenericOptions(), [this](CGenericOptions& g) { stretchWallpaper_.Load(g.stretchWallpaper); });
    WithArea(options->GetBrowserOptions(), [this](CBrowserOptions& b) {
        statusbarDate_.LoadClamped(b.statusbarDateType, 0, 4);
        customFormat_.Load(b.outputCustomFormatSelected ? 1 : 0);
        dateFormat_.Load(b.outputCustomDateFormat);
        timeFormat_.Load(b.outputCustomTimeFormat);
    });
    WithArea(options->GetAcquireOptions(), [this](CAcquireOptions& a) { acquireWelcome_.Load(a.showWelcome); });
    exifRotate_.Load(ReadExifRotate(&exifKeyOpens_));
    acceptedDate_ = dateFormat_.value;
    acceptedTime_ = timeFormat_.value;
    gammaText_ = FormatGammaEdit(gamma_.value, Separator());
    if (auto* spin = dynamic_cast<CSpinButtonCtrl*>(Item(3269)))
        spin->SetPos(static_cast<int>(std::lround(gamma_.value * 100)));
}

void COptionsNewDisplayDlg::DoDataExchange(bool fromControls)
{
    ExchangeCheck(fromControls, 3267, useGamma_.value);
    ExchangeCheck(fromControls, 3302, showTip_.value);
    ExchangeCheck(fromControls, 3251, screenCapTips_.value);
    ExchangeCheck(fromControls, 3253, stretchWallpaper_.value);
    ExchangeCheck(fromControls, 3270, disableAnimation_.value);
    ExchangeComboIndex(fromControls, 3714, statusbarDate_.value);
    ExchangeRadio(fromControls, {3563, 3698}, customFormat_.value);
    ExchangeCheck(fromControls, 3423, acquireWelcome_.value);
    ExchangeCheck(fromControls, 3727, exifRotate_.value);
    if (fromControls) {
        gammaText_ = GetDlgItemText(this, 3268);
        return;
    }
    ignoreGammaEdit_ = true;
    SetDlgItemText(this, 3268, gammaText_.c_str());
    ignoreGammaEdit_ = false;
    for (auto [id, text] : {std::pair{3438, &dateFormat_.value}, std::pair{3689, &timeFormat_.value}}) {
        if (auto* combo = qobject_cast<QComboBox*>(Item(id))) {
            const QSignalBlocker quiet(combo);
            combo->setCurrentIndex(combo->findText(QString::fromStdString(*text), Qt::MatchExactly));
            combo->setEditText(QString::fromStdString(*text));
        }
    }
    EnableControls();
    UpdateSample();
}

void COptionsNewDisplayDlg::EnableControls()
{
    EnableDlgItem(this, 3268, useGamma_.value != 0);
    EnableDlgItem(this, 3269, useGamma_.value != 0);
    EnableDlgItem(this, 3438, customFormat_.value == 1);
    EnableDlgItem(this, 3689, customFormat_.value == 1);
    if (auto* edit = qobject_cast<QLineEdit*>(Item(3268)); edit && useGamma_.value)
        edit->selectAll();
}

std::string COptionsNewDisplayDlg::SampleText() const
{
    const SYSTEMTIME st = ToSystemTime(sampleTime_);
    char date[128] = {};
    char time[128] = {};
    if (customFormat_.value == 1) {
        FormatDateText(st, dateFormat_.value.c_str(), date, sizeof date);
        FormatTimeText(st, timeFormat_.value.c_str(), time, sizeof time);
        std::string text = date;
        if (*date && *time)
            text += ' ';
        return text + time;
    }
    char both[256] = {};
    FormatLocaleDateTime(st, both, sizeof both, true, true);
    return both;
}

void COptionsNewDisplayDlg::UpdateSample()
{
    const std::string text = std::string(OptionsString(IDS_OPT_OUTPUT_TEMPLATE)) + ": " + SampleText();
    SetDlgItemText(this, 3703, text.c_str());
}

void COptionsNewDisplayDlg::FilterFormat(int id)
{
    auto* combo = qobject_cast<QComboBox*>(Item(id));
    if (!combo)
        return;
    const bool time = id == 3689;
    std::string& accepted = time ? acceptedTime_ : acceptedDate_;
    const std::string text = combo->currentText().toStdString();
    if (FirstForeignLetter(text, time) != std::string::npos) {
        QLineEdit* edit = combo->lineEdit();
        const int caret = edit ? edit->cursorPosition() : 0;
        const QSignalBlocker quiet(combo);
        combo->setEditText(QString::fromStdString(accepted));
        if (edit)
            edit->setCursorPosition(std::max(0, caret - 1));
    } else {
        accepted = text;
    }
    (time ? timeFormat_ : dateFormat_).value = accepted;
    UpdateSample();
}

void COptionsNewDisplayDlg::OnControlNotify(int id, WORD code)
{
    if ((id == 3438 || id == 3689) && (code == CBN_EDITCHANGE || code == CBN_SELCHANGE)) {
        FilterFormat(id);
        return;
    }
    if (id == 3268 && code == EN_CHANGE && !ignoreGammaEdit_) {
        double gamma = 0;
        if (ParseGammaEdit(GetDlgItemText(this, 3268), Separator(), &gamma))
            if (auto* spin = dynamic_cast<CSpinButtonCtrl*>(Item(3269)))
                spin->SetPos(static_cast<int>(std::lround(gamma * 100)));
    }
}

void COptionsNewDisplayDlg::SetGammaText(int hundredths)
{
    ignoreGammaEdit_ = true;
    SetDlgItemText(this, 3268, FormatGammaEdit(hundredths / 100.0, Separator()).c_str());
    ignoreGammaEdit_ = false;
    if (auto* edit = qobject_cast<QLineEdit*>(Item(3268)))
        edit->selectAll();
}

LRESULT COptionsNewDisplayDlg::WindowProc(Message& message)
{
    if (message.message == WM_NOTIFY && message.lParam) {
        const auto* notice = reinterpret_cast<const NMUPDOWN*>(message.lParam);
        if (notice->hdr.code == UDN_DELTAPOS && notice->hdr.idFrom == 3269) {
            SetGammaText(std::clamp(notice->iPos + notice->iDelta, kGammaLow, kGammaHigh));
            return 0;
        }
    }
    return COptionsDlgTemplate::WindowProc(message);
}

BOOL COptionsNewDisplayDlg::ValidatePage()
{
    double gamma = 0;
    const std::string text = GetDlgItemText(this, 3268);
    if (ParseGammaEdit(text, Separator(), &gamma) && gamma >= kGammaMin && gamma <= kGammaMax) {
        UpdateData(true);
        // The output formats are used wherever dates are shown: one that cannot be rendered
        // would leave those places blank.
        if (customFormat_.value != 1 || (IsRenderableFormat(dateFormat_.value, false) &&
                                         IsRenderableFormat(timeFormat_.value, true) && !SampleText().empty()))
            return TRUE;
        ResourceMessageBox(OptionsModule(), IDS_OPT_BAD_FORMAT, MB_OK | MB_ICONWARNING, WindowHandle(this));
        if (QWidget* combo = Item(IsRenderableFormat(dateFormat_.value, false) ? 3689 : 3438))
            combo->setFocus();
        return FALSE;
    }
    ResourceMessageBox(OptionsModule(), IDS_OPT_BAD_GAMMA, MB_OK | MB_ICONWARNING, WindowHandle(this));
    if (auto* edit = qobject_cast<QLineEdit*>(Item(3268))) {
        edit->setFocus();
        edit->selectAll();
    }
    return FALSE;
}

void COptionsNewDisplayDlg::StorePage()
{
    if (exifKeyOpens_)
        WriteExifRotate(exifRotate_.value);
    if (OptionsDecoderReload())
        OptionsDecoderReload()();
    double parsed = gamma_.loaded;
    ParseGammaEdit(gammaText_, Separator(), &parsed);
    gamma_.value = std::clamp(parsed, kGammaMin, kGammaMax);
    COptions* options = Options();
    auto display = options->GetDisplayOptions();
    StoreKept(useGamma_, [&](int v) { WithArea(display, [v](CDisplayOptions& d) { d.useGamma = v; }); });
    StoreKept(showTip_, [&](int v) { WithArea(display, [v](CDisplayOptions& d) { d.showTipOfDay = v; }); });
    if (auto global = GlobalOptions(); !global.IsEmpty())
        StoreKept(screenCapTips_,
                  [&](int v) { WithArea(global, [v](CGlobalOptions& g) { g.showScreenCapTips = v; }); });
    StoreKept(stretchWallpaper_, [&](int v) {
        WithArea(options->GetGenericOptions(), [v](CGenericOptions& g) { g.stretchWallpaper = v; });
    });
    StoreKept(disableAnimation_,
              [&](int v) { WithArea(display, [v](CDisplayOptions& d) { d.useImageAnimation = v ? 0 : 1; }); });
    StoreKept(gamma_, [&](double v) { WithArea(display, [v](CDisplayOptions& d) { d.gammaVal = v; }); });
    StoreFormats();
    auto browser = options->GetBrowserOptions();
    StoreKept(statusbarDate_, [&](int v) { WithArea(browser, [v](CBrowserOptions& b) { b.statusbarDateType = v; }); });
    StoreKept(acquireWelcome_,
              [&](int v) { WithArea(options->GetAcquireOptions(), [v](CAcquireOptions& a) { a.showWelcome = v; }); });
}

// A format edited while the system format is chosen is kept, but changes nothing shown.
void COptionsNewDisplayDlg::StoreFormats()
{
    auto browser = Options()->GetBrowserOptions();
    auto writeDate = [&](const std::string& v) {
        WithArea(browser, [&v](CBrowserOptions& b) { b.outputCustomDateFormat = v; });
    };
    auto writeTime = [&](const std::string& v) {
        WithArea(browser, [&v](CBrowserOptions& b) { b.outputCustomTimeFormat = v; });
    };
    if (customFormat_.Changed() || customFormat_.value == 1) {
        StoreKept(customFormat_,
                  [&](int v) { WithArea(browser, [v](CBrowserOptions& b) { b.outputCustomFormatSelected = v; }); });
        StoreKept(dateFormat_, writeDate);
        StoreKept(timeFormat_, writeTime);
        return;
    }
    if (dateFormat_.Changed())
        writeDate(dateFormat_.value);
    if (timeFormat_.Changed())
        writeTime(timeFormat_.value);
}

void COptionsNewDisplayDlg::ResetPage()
{
    useGamma_.value = 0;
    gamma_.value = 1.0;
    gammaText_ = FormatGammaEdit(1.0, Separator());
    if (auto* spin = dynamic_cast<CSpinButtonCtrl*>(Item(3269)))
        spin->SetPos(100);
    showTip_.value = 1;
    screenCapTips_.value = 1;
    stretchWallpaper_.value = 1;
    disableAnimation_.value = 0;
    exifRotate_.value = 1;
    customFormat_.value = 0;
    dateFormat_.value = acceptedDate_ = "yyyy/MM/dd";
    timeFormat_.value = acceptedTime_ = "HH:mm:ss";
    statusbarDate_.value = 0;
    acquireWelcome_.value = 1;
}

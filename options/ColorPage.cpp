// The Colour management page: whether colour management is on and for which views, the input,
// monitor and printer profiles with their intent, soft-proofing against a simulated device, and
// the list of installed profiles with their details. The colour manager also shows the page on
// its own as a modal dialog.

#include "options/OptionsPages.h"

#include "core/ColorManager.h"
#include "core/Options.h"
#include "core/OptionsFeatures.h"
#include "core/ProgramHelp.h"
#include "options/OptionsResources.h"
#include "platform/icm/Profiles.h"
#include "platform/print/Printers.h"
#include "platform/ui/DialogTemplates.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <strings.h>

namespace {

constexpr int kInput = 3890, kMonitor = 3893, kPrinter = 3894, kProof = 3895;
constexpr int kBasicIntent = 3891, kProofIntent = 3892;
constexpr int kProfileLists[] = {kInput, kMonitor, kPrinter, kProof};
constexpr int kViewChecks[] = {3458, 3482, 3489};
constexpr int kProofControls[] = {3898, kProof, 3899, kProofIntent};
constexpr int kStandAloneHelpTopic = 111000;

const ControlHelpTopic kColorHelp[] = {{3901, 871}, {3458, 872}, {3482, 872}, {3489, 872}, {kInput, 873},
                                       {3908, 874}, {3896, 875}, {3897, 876}, {kMonitor, 877}, {kPrinter, 878},
                                       {kBasicIntent, 879}, {kProof, 880}, {kProofIntent, 881}, {3906, 882},
                                       {3732, 883}};

// The driver of the default printer: that of the printer with exactly the default's name; ""
// without a default printer or a driver.
std::string DefaultPrinterDriver()
{
    char name[256];
    if (!GetDefaultPrinterName(name, sizeof name))
        return {};
    for (const PrinterInfo& printer : EnumPrinters())
        if (printer.name == name)
            return printer.driverName;
    return {};
}

std::string Text(UINT id)
{
    return OptionsString(id);
}

std::string FileName(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsProfileName(const std::string& name)
{
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return false;
    const std::string ext = name.substr(dot);
    return strcasecmp(ext.c_str(), ".icc") == 0 || strcasecmp(ext.c_str(), ".icm") == 0;
}

std::string IntentText(int intent)
{
    return intent >= 0 && intent <= 3 ? Text(IDS_OPT_INTENT_PERCEPTUAL + intent) : Text(IDS_OPT_PROFILE_NONE);
}

std::string DeviceClassText(DWORD kind)
{
    struct Class {
        DWORD signature;
        UINT text;
    };
    constexpr Class kClasses[] = {{0x73636E72, 896}, {0x6D6E7472, 897}, {0x70727472, 898}, {0x6C696E6B, 899},
                                  {0x61627374, 900}, {0x73706163, 901}, {0x6E6D636C, 902}};
    for (const Class& c : kClasses)
        if (c.signature == kind)
            return Text(c.text);
    return Text(IDS_OPT_PROFILE_NONE);
}

std::string ColorSpaceText(DWORD space)
{
    struct Space {
        DWORD signature;
        const char* text;
    };
    constexpr Space kSpaces[] = {{0x52474220, "RGB"}, {0x434D594B, "CMYK"}, {0x47524159, "Gray"},
                                 {0x58595A20, "XYZ"}, {0x4C616220, "Lab"},  {0x4C757620, "Luv"},
                                 {0x59787920, "Yxy"}, {0x59436272, "YCbCr"}, {0x484C5320, "Hls"},
                                 {0x48535620, "Hsv"}, {0x434D5920, "CMY"}};
    for (const Space& s : kSpaces)
        if (s.signature == space)
            return s.text;
    return Text(IDS_OPT_PROFILE_NONE);
}

QComboBox* Combo(QWidget* page, int id)
{
    return qobject_cast<QComboBox*>(GetDlgItem(page, id));
}

} // namespace

void CSortStringArray::Sort()
{
    std::stable_sort(begin(), end(),
                     [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
}

std::string ProfileDetailsText(const std::string& path)
{
    icm::ProfileSummary summary;
    if (!icm::ReadProfileSummary(path, &summary))
        return {};
    const std::string none = Text(IDS_OPT_PROFILE_NONE);
    std::string name = summary.description.empty() ? none : summary.description;
    if (!summary.manufacturer.empty())
        name = summary.manufacturer + (summary.model.empty() ? std::string() : " - " + summary.model);
    const std::string lines[] = {
        Text(904) + ":\t\t" + path,
        Text(905) + ":\t\t" + name,
        Text(906) + ":\t" + (summary.description.empty() ? none : summary.description),
        Text(907) + ":\t\t" + IntentText(summary.intent),
        Text(908) + ":\t\t" + DeviceClassText(summary.deviceClass),
        Text(901) + ":\t" + ColorSpaceText(summary.colorSpace),
    };
    std::string text;
    for (const std::string& line : lines)
        text += (text.empty() ? "" : "\n") + line;
    return text;
}

std::function<std::vector<std::string>()>& COptionsColorMgtDlg::ProfileFolderSource()
{
    static std::function<std::vector<std::string>()> source = [] { return icm::ProfileFolders(); };
    return source;
}

std::function<void(QWidget*, const std::string&)>& COptionsColorMgtDlg::ProfileListDialog()
{
    // CColorProfileListDlg: the details of every profile in one read-only box.
    static std::function<void(QWidget*, const std::string&)> dialog = [](QWidget* owner, const std::string& text) {
        QDialog box(owner);
        box.setWindowTitle(QString::fromUtf8(OptionsString(IDS_OPT_PROFILE_LIST)));
        auto* layout = new QVBoxLayout(&box);
        auto* edit = new QPlainTextEdit(QString::fromStdString(text), &box);
        edit->setObjectName(QStringLiteral("3907"));
        edit->setReadOnly(true);
        edit->setLineWrapMode(QPlainTextEdit::NoWrap);
        layout->addWidget(edit);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &box);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
        layout->addWidget(buttons);
        box.resize(560, 420);
        box.exec();
    };
    return dialog;
}

COptionsColorMgtDlg::COptionsColorMgtDlg(QWidget* parent, COptions* options, int standAlone)
    : COptionsDlgTemplate(parent, options, IDD_OPTIONS_COLOR, IDS_OPT_COLOR), standAlone_(standAlone)
{
    SetHelpTable({std::begin(kColorHelp), std::end(kColorHelp)});
    for (int id : {3901, 3896, 3897})
        Commands().On(id, [this] {
            UpdateData(true);
            EnableControls();
        });
    Commands().On(3906, [this] { ProfileListDialog()(this, ProfileListText()); });
    Commands().On(3732, [this] {
        UpdateData(true);
        input_.value.clear();
        monitor_.value.clear();
        printer_.value.clear();
        proofProfile_.value.clear();
        FillLists();
    });
    Commands().On(4034, [] { OpenProgramHelp(kStandAloneHelpTopic); });
}

int COptionsColorMgtDlg::RunStandAlone(QWidget* parent, COptions* options)
{
    COptionsColorMgtDlg dialog(parent, options, 1);
    dialog.LoadTemplate(OptionsModule(), IDD_OPTIONS_COLOR);
    return dialog.DoModal();
}

void COptionsColorMgtDlg::InstallAsColorManagerDialog()
{
    CLumvexColorManager::OptionsDialog() = [](QWidget* parent, COptions* options) {
        return RunStandAlone(parent, options);
    };
}

BOOL COptionsColorMgtDlg::OnInitDialog()
{
    COptionsDlgTemplate::OnInitDialog();
    for (int id : {int{IDOK}, int{IDCANCEL}, 4034})
        if (QWidget* button = Item(id))
            button->setVisible(standAlone_ != 0);
    if (standAlone_) {
        setWindowTitle(QString::fromUtf8(OptionsString(IDS_OPT_COLOR)));
        resize(width(), height() + 24);
    }
    // The monitor label names the screen the page is shown on.
    if (QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        const int number = static_cast<int>(QGuiApplication::screens().indexOf(screen)) + 1;
        const std::string label = GetDlgItemText(this, 3902) + " (" + std::to_string(number) + ". " +
                                  screen->name().toStdString() + ")";
        SetDlgItemText(this, 3902, label.c_str());
    }
    // The printer label names the default printer's driver.
    if (const std::string driver = DefaultPrinterDriver(); !driver.empty()) {
        const std::string label = GetDlgItemText(this, 3903) + " (" + driver + ")";
        SetDlgItemText(this, 3903, label.c_str());
    }
    EnableControls();
    return TRUE;
}

void COptionsColorMgtDlg::OnOK()
{
    if (!standAlone_)
        return;
    UpdateData(true);
    StorePage();
    EndDialog(IDOK);
}

void COptionsColorMgtDlg::PrepareControls()
{
    for (int id : kProfileLists)
        if (QComboBox* combo = Combo(this, id))
            combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
}

void COptionsColorMgtDlg::LoadPage()
{
    WithArea(Options()->GetColorMgtOptions(), [this](CColorMgtOptions& c) {
        enabled_.Load(c.enabled ? 1 : 0);
        editor_.Load(c.enabledEditor ? 1 : 0);
        viewer_.Load(c.enabledViewer ? 1 : 0);
        preview_.Load(c.enabledPreview ? 1 : 0);
        useEmbedded_.Load(c.useEmbedded ? 1 : 0);
        proof_.Load(c.proof ? 1 : 0);
        basicIntent_.LoadClamped(c.basicIntent, 0, 3);
        proofIntent_.LoadClamped(c.proofIntent, 0, 3);
        input_.Load(c.inputProfile);
        monitor_.Load(c.monitorProfile);
        printer_.Load(c.printerProfile);
        proofProfile_.Load(c.proofProfile);
    });
    FillLists();
}

void COptionsColorMgtDlg::FillLists()
{
    profiles_.clear();
    for (int id : {kInput, kMonitor, kPrinter, kProof, kBasicIntent, kProofIntent})
        if (QComboBox* combo = Combo(this, id)) {
            const QSignalBlocker quiet(combo);
            combo->clear();
        }
    for (const std::string& folder : ProfileFolderSource()()) {
        std::error_code error;
        for (const auto& item : std::filesystem::directory_iterator(folder, error)) {
            const std::string name = item.path().filename().string();
            if (item.is_regular_file(error) && IsProfileName(name))
                profiles_.push_back(item.path().string());
        }
    }
    if (profiles_.empty())
        return;
    // Shown by file name, so sorted by it: a path sorts first within one name.
    std::stable_sort(profiles_.begin(), profiles_.end(), [](const std::string& a, const std::string& b) {
        const int byName = strcasecmp(FileName(a).c_str(), FileName(b).c_str());
        return byName != 0 ? byName < 0 : a < b;
    });
    std::string lastSrgb;
    for (const std::string& path : profiles_) {
        const std::string name = FileName(path);
        for (int id : kProfileLists)
            if (QComboBox* combo = Combo(this, id)) {
                const QSignalBlocker quiet(combo);
                combo->addItem(QString::fromStdString(name));
            }
        if (name.rfind("sRGB", 0) == 0)
            lastSrgb = name;
    }
    for (int id : kProfileLists)
        if (QComboBox* combo = Combo(this, id)) {
            const QSignalBlocker quiet(combo);
            int index = 0;
            if (!lastSrgb.empty())
                for (int i = 0; i < combo->count(); ++i)
                    if (combo->itemText(i).startsWith(QString::fromStdString(lastSrgb), Qt::CaseInsensitive)) {
                        index = i;
                        break;
                    }
            combo->setCurrentIndex(index);
        }
    for (int id : {kBasicIntent, kProofIntent})
        if (QComboBox* combo = Combo(this, id)) {
            const QSignalBlocker quiet(combo);
            for (int intent = 0; intent < 4; ++intent)
                combo->addItem(QString::fromStdString(IntentText(intent)));
            combo->setCurrentIndex(id == kBasicIntent ? basicIntent_.value : proofIntent_.value);
        }
    SelectStored(kInput, input_.value);
    SelectStored(kMonitor, monitor_.value);
    SelectStored(kPrinter, printer_.value);
    SelectStored(kProof, proofProfile_.value);
    for (int id : kProfileLists)
        UpdateToolTip(id);
}

// A stored profile is found by its full path, else by its file name; a deleted one selects
// nothing, so OK keeps it unless the user picks another.
void COptionsColorMgtDlg::SelectStored(int listId, const std::string& path)
{
    QComboBox* combo = Combo(this, listId);
    if (!combo || path.empty())
        return;
    int found = -1;
    for (std::size_t i = 0; i < profiles_.size() && found < 0; ++i)
        if (profiles_[i] == path)
            found = static_cast<int>(i);
    for (std::size_t i = 0; i < profiles_.size() && found < 0; ++i)
        if (strcasecmp(FileName(profiles_[i]).c_str(), FileName(path).c_str()) == 0)
            found = static_cast<int>(i);
    const QSignalBlocker quiet(combo);
    combo->setCurrentIndex(found);
}

void COptionsColorMgtDlg::DoDataExchange(bool fromControls)
{
    ExchangeCheck(fromControls, 3901, enabled_.value);
    ExchangeCheck(fromControls, 3458, editor_.value);
    ExchangeCheck(fromControls, 3482, viewer_.value);
    ExchangeCheck(fromControls, 3489, preview_.value);
    ExchangeCheck(fromControls, 3908, useEmbedded_.value);
    ExchangeRadio(fromControls, {3896, 3897}, proof_.value);
    if (!profiles_.empty()) {
        ExchangeComboIndex(fromControls, kBasicIntent, basicIntent_.value);
        ExchangeComboIndex(fromControls, kProofIntent, proofIntent_.value);
    }
    if (fromControls) {
        // The selected entry's own path: two folders may hold profiles of the same name.
        for (auto [id, kept] : {std::pair{kInput, &input_}, std::pair{kMonitor, &monitor_},
                                std::pair{kPrinter, &printer_}, std::pair{kProof, &proofProfile_}}) {
            QComboBox* combo = Combo(this, id);
            const int index = combo ? combo->currentIndex() : -1;
            if (index >= 0 && index < static_cast<int>(profiles_.size()))
                kept->value = profiles_[static_cast<std::size_t>(index)];
        }
        return;
    }
    EnableControls();
}

void COptionsColorMgtDlg::EnableControls()
{
    const bool on = IsDlgButtonChecked(this, 3901) == BST_CHECKED;
    for (int id : {kInput, 3910, kMonitor, 3902, kPrinter, 3903, kBasicIntent, 3904, 3908, 3896, 3897})
        EnableDlgItem(this, id, on);
    for (int id : kViewChecks)
        EnableDlgItem(this, id, on && !standAlone_);
    const bool proofing = on && IsDlgButtonChecked(this, 3897) == BST_CHECKED;
    for (int id : kProofControls)
        EnableDlgItem(this, id, proofing);
}

void COptionsColorMgtDlg::OnControlNotify(int id, WORD code)
{
    if (code == CBN_SELCHANGE && std::find(std::begin(kProfileLists), std::end(kProfileLists), id) !=
                                     std::end(kProfileLists))
        UpdateToolTip(id);
}

void COptionsColorMgtDlg::UpdateToolTip(int listId)
{
    QComboBox* combo = Combo(this, listId);
    if (!combo)
        return;
    const int index = combo->currentIndex();
    std::string text;
    if (index >= 0 && index < static_cast<int>(profiles_.size()))
        text = ProfileDetailsText(profiles_[static_cast<std::size_t>(index)]);
    std::replace(text.begin(), text.end(), '\t', ' ');
    combo->setToolTip(QString::fromStdString(text));
}

std::string COptionsColorMgtDlg::ToolTipOf(int listId) const
{
    QComboBox* combo = Combo(const_cast<COptionsColorMgtDlg*>(this), listId);
    return combo ? combo->toolTip().toStdString() : std::string();
}

std::string COptionsColorMgtDlg::ProfileListText() const
{
    std::string text = Text(IDS_OPT_PROFILE_FOLDERS) + ":\n";
    for (const std::string& folder : ProfileFolderSource()())
        text += folder + "\n";
    text += "\n";
    for (const std::string& path : profiles_)
        text += ProfileDetailsText(path) + "\n\n";
    return text;
}

void COptionsColorMgtDlg::StorePage()
{
    auto area = Options()->GetColorMgtOptions();
    auto putInt = [&](const Kept<int>& kept, int CColorMgtOptions::*member) {
        StoreKept(kept, [&](int v) { WithArea(area, [&](CColorMgtOptions& c) { c.*member = v; }); });
    };
    auto putPath = [&](const Kept<std::string>& kept, std::string CColorMgtOptions::*member) {
        StoreKept(kept, [&](const std::string& v) { WithArea(area, [&](CColorMgtOptions& c) { c.*member = v; }); });
    };
    putInt(enabled_, &CColorMgtOptions::enabled);
    putInt(editor_, &CColorMgtOptions::enabledEditor);
    putInt(viewer_, &CColorMgtOptions::enabledViewer);
    putInt(preview_, &CColorMgtOptions::enabledPreview);
    putInt(useEmbedded_, &CColorMgtOptions::useEmbedded);
    putInt(proof_, &CColorMgtOptions::proof);
    putInt(basicIntent_, &CColorMgtOptions::basicIntent);
    putInt(proofIntent_, &CColorMgtOptions::proofIntent);
    putPath(input_, &CColorMgtOptions::inputProfile);
    putPath(monitor_, &CColorMgtOptions::monitorProfile);
    putPath(printer_, &CColorMgtOptions::printerProfile);
    putPath(proofProfile_, &CColorMgtOptions::proofProfile);
}

void COptionsColorMgtDlg::ResetPage()
{
    input_.value.clear();
    monitor_.value.clear();
    printer_.value.clear();
    proofProfile_.value.clear();
    enabled_.value = 0;
    editor_.value = viewer_.value = preview_.value = 1;
    proof_.value = 0;
    basicIntent_.value = 0;
    proofIntent_.value = 1;
    useEmbedded_.value = 0;
    FillLists();
}

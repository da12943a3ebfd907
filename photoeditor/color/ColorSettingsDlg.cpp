#include "photoeditor/color/ColorSettingsDlg.h"

#include "core/ProgramHelp.h"
#include "photoeditor/color/ColorResources.h"
#include "platform/files/Paths.h"
#include "platform/icm/Profiles.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QShortcut>

#include <algorithm>
#include <filesystem>

namespace {

constexpr int kProfileBoxes[] = {IDC_PE_CM_INPUT, IDC_PE_CM_MONITOR, IDC_PE_CM_PRINTER, IDC_PE_CM_PROOF};
constexpr int kProofingControls[] = {IDC_PE_CM_PROOF_LABEL, IDC_PE_CM_PROOF, IDC_PE_CM_PROOF_INTENT_LABEL,
                                     IDC_PE_CM_PROOF_INTENT};
constexpr int kBasicControls[] = {IDC_PE_CM_BASIC, IDC_PE_CM_PROOFING, IDC_PE_CM_INPUT, IDC_PE_CM_INPUT_LABEL,
                                  IDC_PE_CM_USE_EMBEDDED, IDC_PE_CM_MONITOR, IDC_PE_CM_MONITOR_LABEL,
                                  IDC_PE_CM_PRINTER, IDC_PE_CM_PRINTER_LABEL, IDC_PE_CM_BASIC_INTENT,
                                  IDC_PE_CM_BASIC_INTENT_LABEL};

QComboBox* Combo(DialogBase* dialog, int id)
{
    return qobject_cast<QComboBox*>(dialog->Item(id));
}

std::string FileNameOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// An ICC signature from its four letters.
constexpr DWORD Signature(const char (&letters)[5])
{
    return DWORD(BYTE(letters[0])) << 24 | DWORD(BYTE(letters[1])) << 16 | DWORD(BYTE(letters[2])) << 8 |
           DWORD(BYTE(letters[3]));
}

std::string ClassText(DWORD kind)
{
    switch (kind) {
    case Signature("scnr"): return ColorString(508);
    case Signature("mntr"): return ColorString(509);
    case Signature("prtr"): return ColorString(510);
    case Signature("link"): return ColorString(511);
    case Signature("abst"): return ColorString(512);
    case Signature("spac"): return ColorString(513);
    case Signature("nmcl"): return ColorString(514);
    default: return ColorString(IDS_PE_UNKNOWN);
    }
}

std::string SpaceText(DWORD space)
{
    switch (space) {
    case Signature("XYZ "): return "XYZ";
    case Signature("Lab "): return "Lab";
    case Signature("Luv "): return "Luv";
    case Signature("YCbr"): return "YCbCr";
    case Signature("Yxy "): return "Yxy";
    case Signature("RGB "): return "RGB";
    case Signature("GRAY"): return "Gray";
    case Signature("HSV "): return "Hsv";
    case Signature("HLS "): return "Hls";
    case Signature("CMYK"): return "CMYK";
    case Signature("CMY "): return "CMY";
    default: return ColorString(IDS_PE_UNKNOWN);
    }
}

} // namespace

std::vector<std::string> ListProfileFiles(const std::vector<std::string>& folders)
{
    std::vector<std::string> profiles;
    for (const std::string& folder : folders) {
        for (const char* extension : {".icc", ".icm"}) {
            std::vector<std::string> found;
            std::error_code error;
            for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
                const std::string name = entry.path().filename().string();
                if (entry.path().extension() == extension && entry.is_regular_file(error))
                    found.push_back(files::Join(folder, name));
            }
            std::sort(found.begin(), found.end());
            profiles.insert(profiles.end(), found.begin(), found.end());
        }
    }
    return profiles;
}

std::string DescribeProfile(const std::string& path)
{
    icm::ProfileSummary summary;
    if (!icm::ReadProfileSummary(path, &summary))
        return {};
    const std::string unknown = ColorString(IDS_PE_UNKNOWN);
    const std::string& description = summary.description;
    std::string name = summary.manufacturer;
    if (!name.empty()) {
        if (!summary.model.empty())
            name += " - " + summary.model;
    } else {
        name = description;
    }
    const int intent = summary.intent;
    const std::string method =
        intent >= 0 && intent <= 3 ? ColorString(IDS_PE_INTENT_PERCEPTUAL + UINT(intent)) : unknown;
    auto line = [](UINT label, const char* separator, const std::string& value) {
        return ColorString(label) + separator + value + "\r\n";
    };
    return line(IDS_PE_LABEL_FILE, ":\t\t", path) + line(IDS_PE_LABEL_NAME, ":\t\t", name.empty() ? unknown : name) +
           line(IDS_PE_LABEL_DESCRIPTION, ":\t", description.empty() ? unknown : description) +
           line(IDS_PE_LABEL_METHOD, ":\t\t", method) + line(IDS_PE_LABEL_TYPE, ":\t\t", ClassText(summary.deviceClass)) +
           line(IDS_PE_LABEL_COLOR_SPACE, ":\t", SpaceText(summary.colorSpace)) + "\r\n\r\n";
}

CMSColorSettingsDlg::CMSColorSettingsDlg(QWidget* parent, const ColorMgmtSettings& settings,
                                         const std::string& imagePath, const std::string& helpFile)
    : DialogBase(parent), settings_(settings), imagePath_(imagePath), helpFile_(helpFile)
{
    LoadTemplate(ColorDialogsInstance(), IDD_PE_COLOR_SETTINGS);
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    QObject::connect(help, &QShortcut::activated, this, [this] { OnCommand(IDC_PE_CM_HELP); });
}

BOOL CMSColorSettingsDlg::OnInitDialog()
{
    folders_ = ColorProfileFolders();
    profiles_ = ListProfileFiles(folders_);
    if (profiles_.empty())
        return TRUE;
    int srgb = 0;
    for (std::size_t i = 0; i < profiles_.size(); ++i) {
        const std::string name = FileNameOf(profiles_[i]);
        if (name.rfind("sRGB", 0) == 0)
            srgb = static_cast<int>(i);
        for (int box : kProfileBoxes)
            Combo(this, box)->addItem(QString::fromStdString(name));
    }
    for (int box : kProfileBoxes)
        Combo(this, box)->setCurrentIndex(srgb);
    for (int box : {IDC_PE_CM_BASIC_INTENT, IDC_PE_CM_PROOF_INTENT}) {
        for (UINT id = IDS_PE_INTENT_PERCEPTUAL; id < IDS_PE_INTENT_PERCEPTUAL + 4; ++id)
            Combo(this, box)->addItem(QString::fromStdString(ColorString(id)));
    }
    Combo(this, IDC_PE_CM_BASIC_INTENT)->setCurrentIndex(0);
    Combo(this, IDC_PE_CM_PROOF_INTENT)->setCurrentIndex(1);
    SelectProfile(IDC_PE_CM_INPUT, settings_.inputProfile);
    SelectProfile(IDC_PE_CM_MONITOR, settings_.monitorProfile);
    SelectProfile(IDC_PE_CM_PRINTER, settings_.printerProfile);
    SelectProfile(IDC_PE_CM_PROOF, settings_.proofProfile);
    if (settings_.basicIntent >= 0 && settings_.basicIntent < 4)
        Combo(this, IDC_PE_CM_BASIC_INTENT)->setCurrentIndex(settings_.basicIntent);
    if (settings_.proofIntent >= 0 && settings_.proofIntent < 4)
        Combo(this, IDC_PE_CM_PROOF_INTENT)->setCurrentIndex(settings_.proofIntent);
    CheckDlgButton(this, IDC_PE_CM_ENABLE, settings_.enabled ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(this, settings_.proofing ? IDC_PE_CM_PROOFING : IDC_PE_CM_BASIC, BST_CHECKED);
    ApplyEnableRule();
    CheckDlgButton(this, IDC_PE_CM_SAVE_DEFAULT, settings_.saveAsDefault ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(this, IDC_PE_CM_USE_EMBEDDED, settings_.useEmbedded ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}

void CMSColorSettingsDlg::SelectProfile(int box, const std::string& path)
{
    if (path.empty())
        return;
    const int index = Combo(this, box)->findText(QString::fromStdString(FileNameOf(path)), Qt::MatchExactly);
    if (index >= 0)
        Combo(this, box)->setCurrentIndex(index);
}

void CMSColorSettingsDlg::ApplyEnableRule()
{
    const bool on = IsDlgButtonChecked(this, IDC_PE_CM_ENABLE) == BST_CHECKED;
    for (int id : kBasicControls)
        EnableDlgItem(this, id, on);
    EnableProofing(on && IsDlgButtonChecked(this, IDC_PE_CM_PROOFING) == BST_CHECKED);
}

void CMSColorSettingsDlg::EnableProofing(bool enable)
{
    for (int id : kProofingControls)
        EnableDlgItem(this, id, enable);
}

bool CMSColorSettingsDlg::OnCommand(UINT id)
{
    switch (id) {
    case IDC_PE_CM_ENABLE:
        ApplyEnableRule();
        return true;
    case IDC_PE_CM_BASIC:
        EnableProofing(false);
        return true;
    case IDC_PE_CM_PROOFING:
        EnableProofing(true);
        return true;
    case IDC_PE_CM_HELP:
        OpenProgramHelp(kColorSettingsHelpTopic);
        return true;
    case IDC_PE_CM_DETAILS: {
        CMSColorProfileListDlg details(this, BuildProfileDetails());
        details.DoModal();
        return true;
    }
    default:
        return DialogBase::OnCommand(id);
    }
}

void CMSColorSettingsDlg::OnOK()
{
    std::string* fields[] = {&settings_.inputProfile, &settings_.monitorProfile, &settings_.printerProfile,
                             &settings_.proofProfile};
    for (int i = 0; i < 4; ++i) {
        // The entries stand in the order of the list, so the chosen entry names its file
        // exactly; a file whose name merely contains the text is never taken instead.
        const int index = Combo(this, kProfileBoxes[i])->currentIndex();
        if (index >= 0 && index < static_cast<int>(profiles_.size()))
            *fields[i] = profiles_[static_cast<std::size_t>(index)];
    }
    if (!profiles_.empty()) {
        settings_.basicIntent = Combo(this, IDC_PE_CM_BASIC_INTENT)->currentIndex();
        settings_.proofIntent = Combo(this, IDC_PE_CM_PROOF_INTENT)->currentIndex();
    }
    settings_.enabled = IsDlgButtonChecked(this, IDC_PE_CM_ENABLE) == BST_CHECKED;
    settings_.proofing = IsDlgButtonChecked(this, IDC_PE_CM_BASIC) != BST_CHECKED;
    settings_.useEmbedded = IsDlgButtonChecked(this, IDC_PE_CM_USE_EMBEDDED) == BST_CHECKED;
    settings_.saveAsDefault = IsDlgButtonChecked(this, IDC_PE_CM_SAVE_DEFAULT) == BST_CHECKED;
    DialogBase::OnOK();
}

std::string CMSColorSettingsDlg::BuildProfileDetails() const
{
    std::string text = "Windows Color Directory:\r\n";
    for (std::size_t i = 0; i < folders_.size(); ++i)
        text += folders_[i] + (i + 1 < folders_.size() ? "\r\n" : "");
    text += "\r\n\r\n";
    for (const std::string& path : profiles_)
        text += DescribeProfile(path);
    return text;
}

CMSColorProfileListDlg::CMSColorProfileListDlg(QWidget* parent, std::string text)
    : DialogBase(parent), text_(std::move(text))
{
    LoadTemplate(ColorDialogsInstance(), IDD_PE_PROFILE_DETAILS);
}

BOOL CMSColorProfileListDlg::OnInitDialog()
{
    SetDlgItemText(this, IDC_PE_CM_DETAILS_TEXT, text_.c_str());
    return TRUE;
}

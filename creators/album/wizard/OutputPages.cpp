#include "creators/album/wizard/CorvantineOutputPages.h"

#include "controls/SpinButton.h"
#include "core/FolderPrompts.h"
#include "core/Formatting.h"
#include "core/PathUtils.h"
#include "creators/album/wizard/CorvantineSettings.h"
#include "creators/album/wizard/WizardResources.h"
#include "platform/shell/Shell.h"
#include "platform/ui/DialogTemplates.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kFlashMinSize = 10;
constexpr int kFlashMaxSize = 5000;

// The length of the UTF-8 character at text[i]; 0 when the bytes there are not one.
std::size_t Utf8CharLength(const std::string& text, std::size_t i)
{
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    std::uint32_t code = 0;
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        length = 2, code = lead & 0x1F;
    else if ((lead & 0xF0) == 0xE0)
        length = 3, code = lead & 0x0F;
    else if ((lead & 0xF8) == 0xF0)
        length = 4, code = lead & 0x07;
    else
        return 0;
    if (i + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past the last code point are no characters.
    static const std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kLeast[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
        return 0;
    return length;
}

int ReadInt(QWidget* page, int id)
{
    return std::atoi(GetDlgItemText(page, id).c_str());
}

void SetInt(QWidget* page, int id, int value)
{
    SetDlgItemText(page, id, std::to_string(value).c_str());
}

} // namespace

bool IsValidOutputPathText(const std::string& path)
{
    for (std::size_t i = 0; i < path.size();) {
        const std::size_t length = Utf8CharLength(path, i);
        if (length == 0)
            return false;
        const auto c = static_cast<unsigned char>(path[i]);
        if (length == 1 && (c < 0x20 || c == 0x7F || std::strchr("*?\"<>|", c)))
            return false;
        i += length;
    }
    return true;
}

// ---- Shared by the output pages -----------------------------------------------------------------

CCorvantineOutputPageBase::CCorvantineOutputPageBase(CCorvantineWizard& wizard, UINT dialogId)
    : CCorvantinePage(wizard, dialogId)
{
    SetHeader(CorvantineWizardString(IDS_CV_OUTPUT_TITLE).c_str(),
              CorvantineWizardString(IDS_CV_OUTPUT_SUBTITLE).c_str());
}

std::string CCorvantineOutputPageBase::DocumentsPath(const char* name)
{
    return shell::GetSpecialFolder(shell::SpecialFolder::Documents) + "/" + name;
}

std::string CCorvantineOutputPageBase::DefaultProjectPath() const
{
    const std::string& project = Wizard().GetProjectPath();
    return project.empty() ? DocumentsPath("Project.vrk") : project;
}

void CCorvantineOutputPageBase::EnableProjectControls()
{
    const bool on = IsDlgButtonChecked(this, IDC_CV_SAVE_PROJECT) == BST_CHECKED;
    EnableDlgItem(this, IDC_CV_PROJECT_PATH, on);
    EnableDlgItem(this, IDC_CV_BROWSE_PROJECT_FILE, on);
}

void CCorvantineOutputPageBase::OnSaveProjectClicked()
{
    EnableProjectControls();
}

bool CCorvantineOutputPageBase::ChooseSaveFile(const std::string& filter, const std::string& extension,
                                               std::string* path)
{
    if (saveChooser)
        return saveChooser(filter, extension, path);
    QFileDialog dialog(this, QString(), QString::fromUtf8(path->c_str()), CorvantineDialogFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The page asks about an existing file itself when Next is pressed.
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
    dialog.setDefaultSuffix(QString::fromUtf8(extension.c_str()));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    *path = dialog.selectedFiles().front().toStdString();
    return true;
}

void CCorvantineOutputPageBase::OnBrowseProject()
{
    projectPath = GetDlgItemText(this, IDC_CV_PROJECT_PATH);
    std::string path = projectPath;
    if (ChooseSaveFile(CorvantineWizardString(IDS_CV_PROJECT_FILTER), "vrk", &path)) {
        projectPath = path;
        SetDlgItemText(this, IDC_CV_PROJECT_PATH, path.c_str());
    }
}

bool CCorvantineOutputPageBase::CheckPathText(const std::string& path)
{
    if (IsValidOutputPathText(path))
        return true;
    MessageBox(CorvantineWizardString(IDS_CV_BAD_CHARACTERS), MB_ICONERROR);
    return false;
}

bool CCorvantineOutputPageBase::SaveProjectIfAsked()
{
    if (!saveProject)
        return true;
    CCorvantineWizard& wizard = Wizard();
    // A copy: writing the project stores the pages, which re-reads this page's members.
    const std::string path = projectPath;
    std::error_code error;
    if (std::filesystem::exists(path, error) && path != wizard.GetProjectPath()) {
        const std::string text =
            FormatToString(CorvantineWizardString(IDS_CV_FILE_EXISTS).c_str(), GetFileNamePart(path.c_str()));
        if (MessageBox(text, MB_YESNO) != IDYES)
            return false;
    }
    if (!CheckPathText(path))
        return false;
    if (!wizard.SaveProject(path.c_str())) {
        MessageBox(FormatToString(CorvantineWizardString(IDS_CV_PROJECT_SAVE_FAILED).c_str(), path.c_str()),
                   MB_ICONERROR);
        return false;
    }
    wizard.GetOptions().AddRecentFile(path.c_str());
    wizard.SetProjectPath(path);
    return true;
}

bool CCorvantineOutputPageBase::OfferOutputFolder(const std::string& path)
{
    // The buffer takes the folder, its end, then the file's name.
    std::vector<char> full(path.size() + MAX_PATH, '\0');
    if (!MakeFullPath(path.c_str(), full.data(), static_cast<int>(full.size())))
        return true;
    // The default output lies in the user's Documents, which a new home does not have yet.
    std::error_code error;
    const std::string folder = full.data();
    if (folder.empty() || std::filesystem::is_directory(folder, error))
        return true;
    if (MessageBox(CorvantineWizardString(IDS_CV_CREATE_FOLDER), MB_YESNO) != IDYES)
        return false;
    CreateFolderOrReport(folder.c_str(), true);
    // A folder that could not be made shows as the place being invalid, from the probe.
    return true;
}

bool CCorvantineOutputPageBase::CheckOutputFile(const std::string& path)
{
    std::error_code error;
    if (std::filesystem::exists(std::filesystem::symlink_status(path, error))) {
        const std::string text =
            FormatToString(CorvantineWizardString(IDS_CV_FILE_EXISTS).c_str(), GetFileNamePart(path.c_str()));
        return MessageBox(text, MB_YESNO) == IDYES;
    }
    // The probe makes the file only when nothing is there, so a file that appeared meanwhile
    // is never removed.
    std::vector<char> root(path.begin(), path.end());
    root.resize(std::max<std::size_t>(root.size() + 2, MAX_PATH), '\0');
    bool usable = TruncateToRoot(root.data()) && IsRootPath(root.data());
    if (usable) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        usable = fd >= 0;
        if (usable) {
            ::close(fd);
            ::unlink(path.c_str());
        }
    }
    if (!usable)
        MessageBox(CorvantineWizardString(IDS_CV_INVALID_PATH), MB_ICONERROR);
    return usable;
}

// ---- Output page of a program or screen saver ---------------------------------------------------

CCorvantineOutputPage::CCorvantineOutputPage(CCorvantineWizard& wizard)
    : CCorvantineOutputPageBase(wizard, IDD_CORVANTINE_OUTPUT)
{
}

const char* CCorvantineOutputPage::KindExtension() const
{
    return Wizard().GetOutputKind() == kCorvantineScreenSaver ? "scr" : "exe";
}

void CCorvantineOutputPage::LoadFromOptions(CCorvantineOptions& options)
{
    stretchSmall = options.GetShowSettings().stretchImages ? 1 : 0;
    sizeEntry = options.GetShowSettings().outputSize;
    saveProject = options.GetSaveProject();
    if (IsCreated())
        DoDataExchange(false);
}

void CCorvantineOutputPage::StoreToOptions(CCorvantineOptions& options)
{
    if (IsCreated())
        DoDataExchange(true);
    options.GetShowSettings().stretchImages = stretchSmall;
    options.GetShowSettings().outputSize = sizeEntry;
    options.SetSaveProject(saveProject);
}

void CCorvantineOutputPage::GetMaxImageSize(int* width, int* height)
{
    if (IsCreated())
        DoDataExchange(true);
    CorvantineMaxImageSize(sizeEntry, width, height);
}

BOOL CCorvantineOutputPage::OnInitDialog()
{
    if (auto* combo = qobject_cast<QComboBox*>(Item(IDC_CV_OUTPUT_SIZE)))
        combo->addItems({QStringLiteral("640x480"), QStringLiteral("800x600"), QStringLiteral("1024x768"),
                         QStringLiteral("1280x960"), QStringLiteral("1600x1200"), QStringLiteral("原始大小")});
    outputPath =
        DocumentsPath(Wizard().GetOutputKind() == kCorvantineScreenSaver ? "Screen Saver.scr" : "Slide Show.exe");
    projectPath = DefaultProjectPath();
    DoDataExchange(false);
    EnableProjectControls();
    return TRUE;
}

void CCorvantineOutputPage::DoDataExchange(bool save)
{
    auto* combo = qobject_cast<QComboBox*>(Item(IDC_CV_OUTPUT_SIZE));
    if (save) {
        stretchSmall = IsDlgButtonChecked(this, IDC_CV_STRETCH_SMALL) == BST_CHECKED;
        if (combo)
            sizeEntry = std::max(0, combo->currentIndex());
        outputPath = GetDlgItemText(this, IDC_CV_OUTPUT_PATH);
        saveProject = IsDlgButtonChecked(this, IDC_CV_SAVE_PROJECT) == BST_CHECKED;
        projectPath = GetDlgItemText(this, IDC_CV_PROJECT_PATH);
        return;
    }
    CheckDlgButton(this, IDC_CV_STRETCH_SMALL, stretchSmall ? BST_CHECKED : BST_UNCHECKED);
    if (combo)
        combo->setCurrentIndex(std::clamp(sizeEntry, 0, combo->count() - 1));
    SetDlgItemText(this, IDC_CV_OUTPUT_PATH, outputPath.c_str());
    CheckDlgButton(this, IDC_CV_SAVE_PROJECT, saveProject ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemText(this, IDC_CV_PROJECT_PATH, projectPath.c_str());
}

BOOL CCorvantineOutputPage::OnSetActive()
{
    CCorvantinePage::OnSetActive();
    OnOutputPathChanged();
    UpdateEstimate();
    return TRUE;
}

void CCorvantineOutputPage::UpdateEstimate()
{
    DoDataExchange(true);
    char text[64] = {};
    FormatFileSize(static_cast<LONGLONG>(Wizard().EstimateOutputSize()), text);
    SetDlgItemText(this, IDC_CV_ESTIMATE, text);
}

void CCorvantineOutputPage::OnSizeChanged()
{
    UpdateEstimate();
}

void CCorvantineOutputPage::OnOutputPathChanged()
{
    DoDataExchange(true);
    PostWizardButtons(outputPath.empty() ? PSWIZB_BACK : PSWIZB_BACK | PSWIZB_NEXT);
}

void CCorvantineOutputPage::OnBrowseOutput()
{
    DoDataExchange(true);
    const bool saver = Wizard().GetOutputKind() == kCorvantineScreenSaver;
    std::string path = outputPath.empty() ? DocumentsPath(saver ? "Screen saver.scr" : "Slide Show.exe") : outputPath;
    if (!ChooseSaveFile(CorvantineWizardString(saver ? IDS_CV_SAVER_FILTER : IDS_CV_PROGRAM_FILTER), KindExtension(),
                        &path))
        return;
    if (!HasExtension(path.c_str(), KindExtension())) {
        std::vector<char> changed(path.size() + 8, '\0');
        ChangeExtension(path.c_str(), KindExtension(), changed.data());
        path = changed.data();
    }
    SetDlgItemText(this, IDC_CV_OUTPUT_PATH, path.c_str());
    OnOutputPathChanged();
}

bool CCorvantineOutputPage::OnCommand(UINT id)
{
    switch (id) {
    case IDC_CV_SAVE_PROJECT:
        OnSaveProjectClicked();
        return true;
    case IDC_CV_BROWSE_OUTPUT:
        OnBrowseOutput();
        return true;
    case IDC_CV_BROWSE_PROJECT_FILE:
        OnBrowseProject();
        return true;
    default:
        return CCorvantinePage::OnCommand(id);
    }
}

void CCorvantineOutputPage::OnControlNotify(int id, WORD code)
{
    if (id == IDC_CV_OUTPUT_SIZE && code == CBN_SELCHANGE)
        OnSizeChanged();
    else if (id == IDC_CV_OUTPUT_PATH && code == EN_CHANGE)
        OnOutputPathChanged();
}

LRESULT CCorvantineOutputPage::OnWizardNext()
{
    DoDataExchange(true);
    if (!SaveProjectIfAsked())
        return -1;
    if (!HasExtension(outputPath.c_str(), KindExtension())) {
        std::vector<char> changed(outputPath.size() + 8, '\0');
        ChangeExtension(outputPath.c_str(), KindExtension(), changed.data());
        outputPath = changed.data();
        SetDlgItemText(this, IDC_CV_OUTPUT_PATH, outputPath.c_str());
    }
    if (!CheckPathText(outputPath) || !OfferOutputFolder(outputPath) || !CheckOutputFile(outputPath))
        return -1;
    Wizard().SetOutputPath(outputPath);
    return 0;
}

// ---- Flash output page --------------------------------------------------------------------------

CCorvantineFlashOutputPage::CCorvantineFlashOutputPage(CCorvantineWizard& wizard)
    : CCorvantineOutputPageBase(wizard, IDD_CORVANTINE_FLASH_OUTPUT)
{
    widthSpin_ = new CSpinButtonCtrl;
    if (ReplaceDlgItem(this, IDC_CV_FLASH_WIDTH_SPIN, widthSpin_)) {
        widthSpin_->SetBuddy(qobject_cast<QLineEdit*>(Item(IDC_CV_FLASH_WIDTH)));
        widthSpin_->SetBuddyInt(true);
    } else {
        delete widthSpin_, widthSpin_ = nullptr;
    }
    heightSpin_ = new CSpinButtonCtrl;
    if (ReplaceDlgItem(this, IDC_CV_FLASH_HEIGHT_SPIN, heightSpin_)) {
        heightSpin_->SetBuddy(qobject_cast<QLineEdit*>(Item(IDC_CV_FLASH_HEIGHT)));
        heightSpin_->SetBuddyInt(true);
    } else {
        delete heightSpin_, heightSpin_ = nullptr;
    }
    if (QWidget* html = Item(IDC_CV_FLASH_HTML))
        html->hide();
}

void CCorvantineFlashOutputPage::LoadFromOptions(CCorvantineOptions& options)
{
    const CorvantineFlashSettings& flash = options.GetFlashSettings();
    stretch = flash.stretch ? 1 : 0;
    width = flash.width;
    height = flash.height;
    generateHtml = flash.generateHtml ? 1 : 0;
    saveProject = flash.saveProject ? 1 : 0;
    if (IsCreated())
        DoDataExchange(false);
}

void CCorvantineFlashOutputPage::StoreToOptions(CCorvantineOptions& options)
{
    if (IsCreated())
        DoDataExchange(true);
    CorvantineFlashSettings& flash = options.GetFlashSettings();
    flash.stretch = stretch ? 1 : 0;
    flash.generateHtml = generateHtml ? 1 : 0;
    flash.saveProject = saveProject ? 1 : 0;
    if (width > 1)
        flash.width = width;
    if (height > 1)
        flash.height = height;
}

BOOL CCorvantineFlashOutputPage::OnInitDialog()
{
    outputPath = DocumentsPath("FlashSlideShow.swf");
    if (widthSpin_)
        widthSpin_->SetRange(2, kFlashMaxSize);
    if (heightSpin_)
        heightSpin_->SetRange(2, kFlashMaxSize);
    projectPath = DefaultProjectPath();
    DoDataExchange(false);
    EnableProjectControls();
    return TRUE;
}

void CCorvantineFlashOutputPage::DoDataExchange(bool save)
{
    if (save) {
        width = ReadInt(this, IDC_CV_FLASH_WIDTH);
        height = ReadInt(this, IDC_CV_FLASH_HEIGHT);
        stretch = IsDlgButtonChecked(this, IDC_CV_FLASH_STRETCH) == BST_CHECKED;
        generateHtml = IsDlgButtonChecked(this, IDC_CV_FLASH_HTML) == BST_CHECKED;
        outputPath = GetDlgItemText(this, IDC_CV_FLASH_PATH);
        saveProject = IsDlgButtonChecked(this, IDC_CV_SAVE_PROJECT) == BST_CHECKED;
        projectPath = GetDlgItemText(this, IDC_CV_PROJECT_PATH);
        return;
    }
    SetInt(this, IDC_CV_FLASH_WIDTH, width);
    SetInt(this, IDC_CV_FLASH_HEIGHT, height);
    CheckDlgButton(this, IDC_CV_FLASH_STRETCH, stretch ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(this, IDC_CV_FLASH_HTML, generateHtml ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemText(this, IDC_CV_FLASH_PATH, outputPath.c_str());
    CheckDlgButton(this, IDC_CV_SAVE_PROJECT, saveProject ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemText(this, IDC_CV_PROJECT_PATH, projectPath.c_str());
}

BOOL CCorvantineFlashOutputPage::OnSetActive()
{
    CCorvantinePage::OnSetActive();
    OnOutputPathChanged();
    return TRUE;
}

void CCorvantineFlashOutputPage::OnOutputPathChanged()
{
    outputPath = GetDlgItemText(this, IDC_CV_FLASH_PATH);
    PostWizardButtons(outputPath.empty() ? PSWIZB_BACK : PSWIZB_BACK | PSWIZB_NEXT);
}

void CCorvantineFlashOutputPage::OnBrowseOutput()
{
    DoDataExchange(true);
    std::string path = outputPath.empty() ? DocumentsPath("FlashSlideShow") : outputPath;
    if (!ChooseSaveFile(CorvantineWizardString(IDS_CV_FLASH_FILTER), "swf", &path))
        return;
    if (!HasExtension(path.c_str(), "swf")) {
        std::vector<char> changed(path.size() + 8, '\0');
        ChangeExtension(path.c_str(), "swf", changed.data());
        path = changed.data();
    }
    SetDlgItemText(this, IDC_CV_FLASH_PATH, path.c_str());
    OnOutputPathChanged();
}

bool CCorvantineFlashOutputPage::OnCommand(UINT id)
{
    switch (id) {
    case IDC_CV_SAVE_PROJECT:
        OnSaveProjectClicked();
        return true;
    case IDC_CV_FLASH_BROWSE:
        OnBrowseOutput();
        return true;
    case IDC_CV_BROWSE_PROJECT_FILE:
        OnBrowseProject();
        return true;
    default:
        return CCorvantinePage::OnCommand(id);
    }
}

void CCorvantineFlashOutputPage::OnControlNotify(int id, WORD code)
{
    if (id == IDC_CV_FLASH_PATH && code == EN_CHANGE)
        OnOutputPathChanged();
}

LRESULT CCorvantineFlashOutputPage::OnWizardNext()
{
    DoDataExchange(true);
    if (!SaveProjectIfAsked())
        return -1;
    if (!HasExtension(outputPath.c_str(), "swf")) {
        std::vector<char> changed(outputPath.size() + 8, '\0');
        ChangeExtension(outputPath.c_str(), "swf", changed.data());
        outputPath = changed.data();
        SetDlgItemText(this, IDC_CV_FLASH_PATH, outputPath.c_str());
    }
    if (width < kFlashMinSize || height < kFlashMinSize) {
        width = height = kFlashMinSize;
        MessageBox(CorvantineWizardString(IDS_CV_FLASH_SIZE_MIN), MB_ICONERROR);
        DoDataExchange(false);
        return -1;
    }
    if (!CheckPathText(outputPath) || !OfferOutputFolder(outputPath) || !CheckOutputFile(outputPath))
        return -1;
    Wizard().SetOutputPath(outputPath);
    return 0;
}

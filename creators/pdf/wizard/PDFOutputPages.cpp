#include "creators/pdf/wizard/PDFPages.h"

#include "controls/Buttons.h"
#include "controls/SpinButton.h"
#include "core/FolderPrompts.h"
#include "core/PathUtils.h"
#include "creators/album/DirDialog.h"
#include "creators/album/PathAnalyzer.h"
#include "creators/pdf/wizard/PDFWizardResources.h"
#include "platform/files/Paths.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/shell/Shell.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

constexpr int kBuildDelayMs = 100;

std::string DesktopFile(const char* name)
{
    return shell::GetSpecialFolder(shell::SpecialFolder::Desktop) + "/" + name;
}

std::string FolderPart(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The Save As dialog of both output pages; true with the chosen path.
bool ChoosePdfFile(QWidget* parent, const std::string& initial, std::string* path)
{
    const QString chosen = QFileDialog::getSaveFileName(
        parent, QString(), QString::fromStdString(initial), QStringLiteral("PDF (*.pdf)"), nullptr,
        QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
    if (chosen.isEmpty())
        return false;
    *path = chosen.toStdString();
    return true;
}

// The file can be made: made exclusively (so no file of the user's is touched) and removed.
bool CanCreateFile(const std::string& path)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd < 0)
        return false;
    close(fd);
    unlink(path.c_str());
    return true;
}

} // namespace

std::string WithPdfExtension(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (path.empty() || (dot != std::string::npos && (slash == std::string::npos || dot > slash)))
        return path;
    return path + ".pdf";
}

bool HasOnlyNameCharacters(const std::string& path)
{
    for (unsigned char c : path)
        if (c < 0x20 || std::string_view("\\:*?\"<>|").find(char(c)) != std::string_view::npos)
            return false;
    return true;
}

namespace {

// The checks both output pages make of an output file once its folder is settled: the
// extension, the characters, an existing file, a rooted path and a file that can be made.
bool CheckOutputFile(PDFWizardPage& page, std::string* path, const std::function<int(UINT, UINT)>& ask)
{
    *path = WithPdfExtension(*path);
    if (!HasOnlyNameCharacters(*path)) {
        ask(IDS_PDF_BAD_NAME_CHARACTERS, MB_OK | MB_ICONERROR);
        return false;
    }
    if (files::Exists(*path))
        return ask(IDS_PDF_OVERWRITE_FILE, MB_YESNO) == IDYES;
    if (path->empty() || path->front() != '/' || !CanCreateFile(*path)) {
        ask(IDS_PDF_INVALID_PATH, MB_OK | MB_ICONERROR);
        return false;
    }
    (void)page;
    return true;
}

} // namespace

// ---- Slide-show options -------------------------------------------------------------------

PDFTransitionPage::PDFTransitionPage(PDFWizard& wizard)
    : PDFWizardPage(wizard, IDD_PDF_TRANSITION, IDS_PDF_TRANSITION_TITLE, IDS_PDF_TRANSITION_SUBTITLE)
{
    colour_ = new CColorBtn;
    if (!colour_->SubclassDlgItem(IDC_PDF_BACKGROUND, this))
        delete colour_, colour_ = nullptr;
    spin_ = new CSpinButtonCtrl;
    if (ReplaceDlgItem(this, IDC_PDF_DELAY_SPIN, spin_)) {
        spin_->SetRange(1, 60);
        spin_->SetBuddy(qobject_cast<QLineEdit*>(Item(IDC_PDF_DELAY)));
        spin_->SetBuddyInt(true);
    } else {
        delete spin_, spin_ = nullptr;
    }
    if (auto* combo = qobject_cast<QComboBox*>(Item(IDC_PDF_ORDER)))
        for (UINT id : {IDS_PDF_ORDER_FORWARD, IDS_PDF_ORDER_REVERSE, IDS_PDF_ORDER_RANDOM})
            combo->addItem(QString::fromStdString(PDFWizardText(id)));
    outputPath = DesktopFile("PDFSlideShow.pdf");
    UpdateData(false);
}

void PDFTransitionPage::LoadOptions(const PDFOptions& options)
{
    delay = options.delay;
    transitionTime = options.transitionTime;
    backgroundColor = options.backgroundColor;
    repeat = options.repeat ? 1 : 0;
    order = options.direction;
    manual = options.manual ? 1 : 0;
    UpdateData(false);
}

void PDFTransitionPage::StoreOptions(PDFOptions& options)
{
    options.backgroundColor = backgroundColor;
    options.repeat = repeat > 0;
    options.direction = order;
    options.manual = manual != 0;
    if (transitionTime > 0)
        options.transitionTime = transitionTime;
    if (delay > 0)
        options.delay = delay;
}

void PDFTransitionPage::UpdateData(bool save)
{
    updating_ = true;
    auto* combo = qobject_cast<QComboBox*>(Item(IDC_PDF_ORDER));
    if (save) {
        manual = IsDlgButtonChecked(this, IDC_PDF_MANUAL) == BST_CHECKED ? 1 : 0;
        repeat = IsDlgButtonChecked(this, IDC_PDF_REPEAT) == BST_CHECKED ? 1 : 0;
        delay = std::atoi(GetDlgItemText(this, IDC_PDF_DELAY).c_str());
        outputPath = GetDlgItemText(this, IDC_PDF_OUTPUT);
        if (combo)
            order = std::max(0, combo->currentIndex());
        if (colour_)
            backgroundColor = colour_->GetColor();
    } else {
        CheckDlgButton(this, IDC_PDF_AUTOMATIC, manual ? BST_UNCHECKED : BST_CHECKED);
        CheckDlgButton(this, IDC_PDF_MANUAL, manual ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(this, IDC_PDF_REPEAT, repeat ? BST_CHECKED : BST_UNCHECKED);
        SetDlgItemText(this, IDC_PDF_DELAY, std::to_string(delay).c_str());
        SetDlgItemText(this, IDC_PDF_OUTPUT, outputPath.c_str());
        if (combo)
            combo->setCurrentIndex(std::clamp(order, 0, 2));
        if (colour_)
            colour_->SetColor(backgroundColor);
        for (int id : {IDC_PDF_DELAY, IDC_PDF_REPEAT})
            EnableDlgItem(this, id, !manual);
    }
    updating_ = false;
}

void PDFTransitionPage::ApplyButtons()
{
    PostWizardButtons(outputPath.empty() ? PSWIZB_BACK : PSWIZB_BACK | PSWIZB_NEXT);
}

BOOL PDFTransitionPage::OnSetActive()
{
    UpdateData(false);
    ApplyButtons();
    return TRUE;
}

bool PDFTransitionPage::OnCommand(UINT id)
{
    switch (id) {
    case IDC_PDF_AUTOMATIC:
    case IDC_PDF_MANUAL:
        for (int control : {IDC_PDF_DELAY, IDC_PDF_REPEAT})
            EnableDlgItem(this, control, id == IDC_PDF_AUTOMATIC);
        return true;
    case IDC_PDF_BROWSE: {
        UpdateData(true);
        std::string chosen;
        const bool ok = fileChooser ? fileChooser(&chosen) : ChoosePdfFile(this, DesktopFile("PDFSlideShow.pdf"), &chosen);
        if (ok) {
            outputPath = WithPdfExtension(chosen);
            UpdateData(false);
        }
        ApplyButtons();
        return true;
    }
    default:
        return PDFWizardPage::OnCommand(id);
    }
}

void PDFTransitionPage::OnControlNotify(int id, WORD code)
{
    if (updating_ || code != EN_CHANGE)
        return;
    if (id == IDC_PDF_OUTPUT) {
        UpdateData(true);
        ApplyButtons();
    } else if (id == IDC_PDF_DELAY) {
        OnDelayChanged();
    }
}

void PDFTransitionPage::OnDelayChanged()
{
    UpdateData(true);
    if (delay > 0)
        return;
    delay = 1;
    transitionTime = 1;
    MessageBox(IDS_PDF_TIME_AT_LEAST_ONE, MB_OK);
    UpdateData(false);
}

LRESULT PDFTransitionPage::OnWizardNext()
{
    UpdateData(true);
    outputPath = WithPdfExtension(outputPath);
    UpdateData(false);
    if (delay < 1) {
        MessageBox(IDS_PDF_DELAY_AT_LEAST_ONE, MB_OK);
        return -1;
    }
    return ValidateOutputFile() ? 0 : -1;
}

bool PDFTransitionPage::ValidateOutputFile()
{
    if (outputPath.empty()) {
        MessageBox(IDS_PDF_INVALID_PATH, MB_OK | MB_ICONERROR);
        return false;
    }
    char full[4096];
    if (outputPath.front() != '/' && MakeFullPath(outputPath.c_str(), full, sizeof(full)))
        outputPath = full;
    const std::string folder = FolderPart(outputPath);
    if (!folder.empty() && !files::IsFolder(folder)) {
        if (MessageBox(IDS_PDF_CREATE_FOLDER, MB_YESNO) != IDYES)
            return false;
        CreateFolderOrReport(folder.c_str(), true);
    }
    const bool ok = CheckOutputFile(*this, &outputPath, [this](UINT id, UINT type) { return MessageBox(id, type); });
    UpdateData(false);
    return ok;
}

// ---- File options -------------------------------------------------------------------------

PDFConvertPage::PDFConvertPage(PDFWizard& wizard)
    : PDFWizardPage(wizard, IDD_PDF_CONVERT, IDS_PDF_CONVERT_TITLE, IDS_PDF_CONVERT_SUBTITLE)
{
}

void PDFConvertPage::LoadOptions(const PDFOptions& options)
{
    defaultFilePath = DesktopFile("images.pdf");
    folderPath = options.folderPath.empty() ? shell::GetSpecialFolder(shell::SpecialFolder::Desktop)
                                            : options.folderPath;
    fullScreen = options.fullScreen ? 1 : 0;
}

void PDFConvertPage::StoreOptions(PDFOptions& options)
{
    options.folderPath = folderPath;
    options.fullScreen = fullScreen != 0;
}

void PDFConvertPage::UpdateData(bool save)
{
    updating_ = true;
    if (save) {
        name = GetDlgItemText(this, IDC_PDF_OUTPUT);
        fullScreen = IsDlgButtonChecked(this, IDC_PDF_FULL_SCREEN) == BST_CHECKED ? 1 : 0;
    } else {
        SetDlgItemText(this, IDC_PDF_OUTPUT, name.c_str());
        CheckDlgButton(this, IDC_PDF_FULL_SCREEN, fullScreen ? BST_CHECKED : BST_UNCHECKED);
    }
    updating_ = false;
}

BOOL PDFConvertPage::OnSetActive()
{
    if (Wizard().GetChoice() == PDFWizard::kOnePerPicture) {
        mode = kFolderMode;
        name = folderPath;
    } else {
        mode = kFileMode;
        name = defaultFilePath;
    }
    UpdateData(false);
    PostWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
    return TRUE;
}

bool PDFConvertPage::OnCommand(UINT id)
{
    if (id != IDC_PDF_BROWSE)
        return PDFWizardPage::OnCommand(id);
    UpdateData(true);
    std::string chosen;
    if (mode == kFileMode) {
        if (fileChooser ? fileChooser(&chosen) : ChoosePdfFile(this, DesktopFile("PDFImages.pdf"), &chosen))
            name = WithPdfExtension(chosen);
    } else {
        CDirDialog dialog;
        if (folderChooser ? folderChooser(&chosen) : (dialog.Browse() && !(chosen = dialog.path).empty()))
            name = chosen;
    }
    UpdateData(false);
    PostWizardButtons(name.empty() ? PSWIZB_BACK : PSWIZB_BACK | PSWIZB_NEXT);
    return true;
}

void PDFConvertPage::OnControlNotify(int id, WORD code)
{
    if (!updating_ && id == IDC_PDF_OUTPUT && code == EN_CHANGE)
        UpdateData(true);
}

bool PDFConvertPage::ValidateOutputFolder(const std::string& folder)
{
    if (!HasOnlyNameCharacters(folder)) {
        MessageBox(IDS_PDF_BAD_NAME_CHARACTERS, MB_OK | MB_ICONERROR);
        return false;
    }
    if (folder.empty() || folder.front() != '/') {
        MessageBox(IDS_PDF_INVALID_PATH, MB_OK | MB_ICONERROR);
        return false;
    }
    // Made at once, one level; a folder that is there (or cannot be made) is taken as it is.
    std::string plain = folder;
    while (plain.size() > 1 && plain.back() == '/')
        plain.pop_back();
    if (mkdir(plain.c_str(), 0777) != 0)
        return true;
    if (MessageBox(IDS_PDF_CREATE_FOLDER, MB_YESNO) == IDYES)
        return true;
    rmdir(plain.c_str());
    return false;
}

bool PDFConvertPage::ValidateOutputFile()
{
    if (!ValidateOutputFolder(FolderPart(name) + "/"))
        return false;
    const bool ok = CheckOutputFile(*this, &name, [this](UINT id, UINT type) { return MessageBox(id, type); });
    UpdateData(false);
    return ok;
}

LRESULT PDFConvertPage::OnWizardNext()
{
    UpdateData(true);
    // An empty field names nothing to write: refused at once, without asking to overwrite.
    if (name.empty()) {
        MessageBox(IDS_PDF_INVALID_PATH, MB_OK | MB_ICONERROR);
        return -1;
    }
    if (mode == kFileMode) {
        if (!ValidateOutputFile())
            return -1;
        defaultFilePath = name;
        return 0;
    }
    if (!ValidateOutputFolder(name))
        return -1;
    name = AddBackslash(name);
    folderPath = name;
    UpdateData(false);
    bool exists = false;
    try {
        exists = Wizard().OutputFilesExist(folderPath);
    } catch (const PDFBuildException& failure) {
        MessageBox(PDFBuildErrorMessage(failure.Text()), MB_OK);
        return -1;
    }
    if (exists && MessageBox(IDS_PDF_FILES_OVERWRITTEN, MB_YESNO) != IDYES)
        return -1;
    return 0;
}

// ---- The build ----------------------------------------------------------------------------

PDFBuildPage::PDFBuildPage(PDFWizard& wizard)
    : PDFWizardPage(wizard, IDD_PDF_BUILD, IDS_PDF_BUILD_TITLE, IDS_PDF_BUILD_SUBTITLE)
{
    if (QWidget* launch = Item(IDC_PDF_LAUNCH))
        launch->hide();
}

PDFBuildPage::~PDFBuildPage() = default;

BOOL PDFBuildPage::OnSetActive()
{
    PostWizardButtons(PSWIZB_DISABLEDFINISH);
    if (QPushButton* cancel = Wizard().Button(IDCANCEL))
        cancel->hide();
    SetDlgItemText(this, IDC_PDF_DESCRIPTION, PDFWizardText(IDS_PDF_BUILD_WAIT).c_str());
    SetStatus(PDFWizardText(IDS_PDF_STATUS_WORKING));
    if (QWidget* launch = Item(IDC_PDF_LAUNCH))
        launch->hide();
    timer_ = std::make_unique<QTimer>();
    timer_->setSingleShot(true);
    QObject::connect(timer_.get(), &QTimer::timeout, this, [this] {
        const bool ok = Wizard().Build();
        // The outcome shows once the build's own messages are gone.
        QTimer::singleShot(kBuildDelayMs, this, [this, ok] { ShowOutcome(ok); });
    });
    timer_->start(kBuildDelayMs);
    return TRUE;
}

BOOL PDFBuildPage::OnKillActive()
{
    if (QPushButton* cancel = Wizard().Button(IDCANCEL))
        cancel->show();
    return TRUE;
}

LRESULT PDFBuildPage::OnWizardBack()
{
    PostWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
    return 0;
}

void PDFBuildPage::ShowOutcome(bool ok)
{
    PostWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
    SetDlgItemText(this, IDC_PDF_DESCRIPTION, PDFWizardText(ok ? IDS_PDF_BUILD_DONE : IDS_PDF_BUILD_FAILED).c_str());
    SetStatus(PDFWizardText(ok ? IDS_PDF_STATUS_DONE : IDS_PDF_STATUS_ERROR));
    if (QWidget* launch = Item(IDC_PDF_LAUNCH))
        launch->setVisible(ok && Wizard().GetChoice() != PDFWizard::kOnePerPicture);
    if (built)
        built(ok);
}

bool PDFBuildPage::OnCommand(UINT id)
{
    if (id != IDC_PDF_LAUNCH)
        return PDFWizardPage::OnCommand(id);
    OnLaunch();
    return true;
}

void PDFBuildPage::OnLaunch()
{
    const std::string path = Wizard().GetOutputPath();
    if (opener)
        opener(path);
    else
        shell::ShellOpen(path, "open");
}

void PDFBuildPage::SetProgressRange(int maximum)
{
    if (auto* bar = qobject_cast<QProgressBar*>(Item(IDC_PDF_PROGRESS)))
        bar->setRange(0, maximum);
}

void PDFBuildPage::SetProgress(int position)
{
    if (auto* bar = qobject_cast<QProgressBar*>(Item(IDC_PDF_PROGRESS)))
        bar->setValue(std::min(position, bar->maximum()));
}

void PDFBuildPage::SetStatus(const std::string& text)
{
    SetDlgItemText(this, IDC_PDF_STATUS, text.c_str());
}

#include "creators/album/wizard/CorvantineOutputPages.h"

#include "core/PathUtils.h"
#include "creators/album/PathAnalyzer.h"
#include "creators/album/QuivoScreenSaver.h"
#include "creators/album/wizard/WizardResources.h"
#include "platform/disc/Disc.h"
#include "platform/files/CopyMove.h"
#include "platform/shell/Shell.h"

#include <QProgressBar>
#include <QPushButton>

#include <filesystem>

namespace {

constexpr int kResultButtons[] = {IDC_CV_START_SHOW, IDC_CV_BURN_DISC, IDC_CV_TEST_SAVER, IDC_CV_INSTALL_SAVER,
                                  IDC_CV_DEFAULT_SAVER};

} // namespace

CCorvantineBuildPage::CCorvantineBuildPage(CCorvantineWizard& wizard) : CCorvantinePage(wizard, IDD_CORVANTINE_BUILD)
{
    SetHeader(CorvantineWizardString(IDS_CV_BUILD_TITLE).c_str(),
              CorvantineWizardString(IDS_CV_BUILD_SUBTITLE).c_str());
}

std::string CCorvantineBuildPage::SaverFolder()
{
    return shell::GetSpecialFolder(shell::SpecialFolder::LocalAppData) + "/lumvex/savers";
}

BOOL CCorvantineBuildPage::OnSetActive()
{
    CCorvantinePage::OnSetActive();
    PostWizardButtons(PSWIZB_DISABLEDFINISH);
    Wizard().HideCancelButton();
    SetTimer(WindowHandle(this), kBuildTimer, 100);
    SetDlgItemText(this, IDC_CV_BUILD_STATUS, CorvantineWizardString(IDS_CV_BUILDING).c_str());
    for (int id : kResultButtons)
        if (QWidget* button = Item(id))
            button->hide();
    return TRUE;
}

BOOL CCorvantineBuildPage::OnKillActive()
{
    if (QPushButton* cancel = Wizard().Button(IDCANCEL))
        cancel->show();
    return TRUE;
}

LRESULT CCorvantineBuildPage::OnMessage(Message& message)
{
    if (message.message == WM_TIMER)
        OnTimer(static_cast<UINT_PTR>(message.wParam));
    return 0;
}

void CCorvantineBuildPage::OnTimer(UINT_PTR id)
{
    HWND window = WindowHandle(this);
    switch (id) {
    case kBuildTimer: {
        KillTimer(window, kBuildTimer);
        cancelled_ = false;
        const int built = RunBuild();
        SetTimer(window, built ? kSucceededTimer : kFailedTimer, 100);
        break;
    }
    case kSucceededTimer:
        KillTimer(window, kSucceededTimer);
        PostWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
        SetDlgItemText(this, IDC_CV_BUILD_STATUS, CorvantineWizardString(IDS_CV_BUILD_SUCCEEDED).c_str());
        SetDlgItemText(this, IDC_CV_BUILD_PROGRESS_TEXT, CorvantineWizardString(IDS_CV_BUILD_DONE).c_str());
        if (Wizard().GetOutputKind() == kCorvantineScreenSaver) {
            for (int shown : {IDC_CV_TEST_SAVER, IDC_CV_INSTALL_SAVER, IDC_CV_DEFAULT_SAVER})
                Item(shown)->show();
        } else {
            Item(IDC_CV_START_SHOW)->show();
            // The browser's disc wizard can do nothing where discs cannot be written.
            if (discWritingAvailable ? discWritingAvailable() : disc::WritingAvailable())
                Item(IDC_CV_BURN_DISC)->show();
        }
        break;
    case kFailedTimer:
        KillTimer(window, kFailedTimer);
        PostWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
        SetDlgItemText(this, IDC_CV_BUILD_PROGRESS_TEXT, CorvantineWizardString(IDS_CV_BUILD_DONE).c_str());
        SetDlgItemText(this, IDC_CV_BUILD_STATUS, CorvantineWizardString(IDS_CV_BUILD_FAILED).c_str());
        break;
    default:
        break;
    }
}

int CCorvantineBuildPage::RunBuild()
{
    building_ = true;
    int built = 0;
    if (build) {
        built = build(*this);
    } else {
        CCorvantineBuild albumBuild(Wizard().Project(), Wizard().Context(), Wizard().GetOutputKind(),
                                    Wizard().GetOutputPath(), this);
        built = albumBuild.RunBuild();
    }
    building_ = false;
    return built;
}

bool CCorvantineBuildPage::OnCommand(UINT id)
{
    switch (id) {
    case IDC_CV_START_SHOW:
        OnStartShow();
        return true;
    case IDC_CV_TEST_SAVER:
        OnTestSaver();
        return true;
    case IDC_CV_INSTALL_SAVER:
        OnInstallSaver();
        return true;
    case IDC_CV_BURN_DISC:
        OnBurnDisc();
        return true;
    case IDC_CV_CANCEL_BUILD:
        OnCancelBuild();
        return true;
    default:
        return CCorvantinePage::OnCommand(id);
    }
}

void CCorvantineBuildPage::Start(std::vector<std::string> argv)
{
    if (starter)
        starter(argv);
    else
        shell::StartProcess(argv);
}

void CCorvantineBuildPage::OnStartShow()
{
    const std::string& output = Wizard().GetOutputPath();
    // A program runs itself; a movie is no program and opens in the desktop's player.
    if (Wizard().GetOutputKind() != kCorvantineFlash)
        Start({output});
    else if (opener)
        opener(output);
    else
        shell::ShellOpen(output);
}

void CCorvantineBuildPage::OnTestSaver()
{
    Start({Wizard().GetOutputPath(), "-s"});
}

void CCorvantineBuildPage::OnBurnDisc()
{
    Wizard().BurnOutput();
}

void CCorvantineBuildPage::OnCancelBuild()
{
    cancelled_ = true;
}

void CCorvantineBuildPage::OnInstallSaver()
{
    const std::string& output = Wizard().GetOutputPath();
    const std::string folder = SaverFolder();
    const std::string target = folder + "/" + GetFileNamePart(output.c_str());
    std::error_code error;
    const bool exists = std::filesystem::exists(std::filesystem::symlink_status(target, error));
    if (!exists || MessageBox(CorvantineWizardString(IDS_CV_SAVER_EXISTS), MB_ICONQUESTION | MB_YESNO) == IDYES) {
        std::filesystem::create_directories(folder, error);
        files::TransferOptions options;
        options.overwrite = true;
        const bool copied = files::CopyPath(output, target, options) == ERROR_SUCCESS;
        MessageBox(CorvantineWizardString(copied ? IDS_CV_SAVER_INSTALLED : IDS_CV_SAVER_NOT_INSTALLED),
                   copied ? MB_ICONINFORMATION : MB_ICONERROR);
    }
    // The choice stands even when the copy was declined or failed: an installed saver of that
    // name is still there to be chosen.
    if (IsDlgButtonChecked(this, IDC_CV_DEFAULT_SAVER) == BST_CHECKED)
        SetSystemScreenSaver(target);
}

// ---- The build's host ---------------------------------------------------------------------------

void CCorvantineBuildPage::StorePages(int outputKind)
{
    Wizard().StorePages(outputKind);
}

void CCorvantineBuildPage::ShowCancel(bool show)
{
    if (QWidget* cancel = Item(IDC_CV_CANCEL_BUILD))
        cancel->setVisible(show);
}

void CCorvantineBuildPage::SetProgressRange(int low, int high)
{
    if (auto* bar = qobject_cast<QProgressBar*>(Item(IDC_CV_BUILD_PROGRESS)))
        bar->setRange(low, std::max(low, high));
}

void CCorvantineBuildPage::SetProgressPos(int pos)
{
    if (auto* bar = qobject_cast<QProgressBar*>(Item(IDC_CV_BUILD_PROGRESS)))
        bar->setValue(pos);
}

void CCorvantineBuildPage::SetProgressText(const std::string& text)
{
    SetDlgItemText(this, IDC_CV_BUILD_PROGRESS_TEXT, text.c_str());
    if (QWidget* label = Item(IDC_CV_BUILD_PROGRESS_TEXT))
        label->repaint();
}

void CCorvantineBuildPage::Pump()
{
    PumpMessages();
}

void CCorvantineBuildPage::ReportPathError(int code)
{
    ::ReportPathError(code);
}

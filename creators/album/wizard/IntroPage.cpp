#include "creators/album/wizard/CorvantinePages.h"

#include "creators/album/wizard/WizardResources.h"
#include "model/VirtualFolder.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>

#include <filesystem>

namespace {

constexpr int kKindRadios[] = {IDC_CV_KIND_PROGRAM, IDC_CV_KIND_SAVER, IDC_CV_KIND_FLASH};

} // namespace

CCorvantineIntroPage::CCorvantineIntroPage(CCorvantineWizard& wizard)
    : CCorvantinePage(wizard, IDD_CORVANTINE_INTRO)
{
    SetExterior(true);
}

BOOL CCorvantineIntroPage::OnInitDialog()
{
    if (QWidget* title = Item(IDC_CV_TITLE)) {
        QFont font = QApplication::font("QMessageBox");
        font.setFamily(QStringLiteral("Verdana"));
        font.setBold(true);
        font.setPixelSize(std::max(1, title->logicalDpiY() * 12 / 72));
        title->setFont(font);
    }
    if (auto* combo = qobject_cast<QComboBox*>(Item(IDC_CV_RECENT))) {
        const StringTable& recent = Wizard().GetOptions().GetRecentFiles();
        for (std::int32_t i = 0; i < recent.GetCount(); ++i)
            combo->addItem(QString::fromUtf8(recent[i]));
        if (combo->count() > 0)
            combo->setCurrentIndex(0);
        combo->view()->setMinimumWidth(combo->width() * 3 / 2);
    }
    UpdateData(false);
    return TRUE;
}

void CCorvantineIntroPage::UpdateData(bool save)
{
    if (save) {
        for (int kind = 0; kind < 3; ++kind)
            if (IsDlgButtonChecked(this, kKindRadios[kind]) == BST_CHECKED)
                outputKind_ = kind;
        startMode_ = IsDlgButtonChecked(this, IDC_CV_LOAD_SHOW) == BST_CHECKED ? 1 : 0;
        return;
    }
    for (int kind = 0; kind < 3; ++kind)
        CheckDlgButton(this, kKindRadios[kind], kind == outputKind_ ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(this, IDC_CV_NEW_SHOW, startMode_ == 0 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(this, IDC_CV_LOAD_SHOW, startMode_ == 1 ? BST_CHECKED : BST_UNCHECKED);
}

BOOL CCorvantineIntroPage::OnSetActive()
{
    CCorvantinePage::OnSetActive();
    PostWizardButtons(PSWIZB_NEXT);
    return TRUE;
}

bool CCorvantineIntroPage::OnCommand(UINT id)
{
    switch (id) {
    case IDC_CV_NEW_SHOW:
        OnNewShow();
        return true;
    case IDC_CV_LOAD_SHOW:
        OnLoadShow();
        return true;
    case IDC_CV_BROWSE_PROJECT:
        OnBrowse();
        return true;
    default:
        return CCorvantinePage::OnCommand(id);
    }
}

void CCorvantineIntroPage::OnNewShow()
{
    for (int id : kKindRadios)
        EnableDlgItem(this, id, true);
    EnableDlgItem(this, IDC_CV_RECENT, false);
    EnableDlgItem(this, IDC_CV_BROWSE_PROJECT, false);
}

void CCorvantineIntroPage::OnLoadShow()
{
    for (int id : kKindRadios)
        EnableDlgItem(this, id, false);
    EnableDlgItem(this, IDC_CV_RECENT, true);
    EnableDlgItem(this, IDC_CV_BROWSE_PROJECT, true);
}

bool CCorvantineIntroPage::ChooseProjectFile(std::string* path)
{
    if (projectChooser)
        return projectChooser(path);
    const QString chosen = QFileDialog::getOpenFileName(
        this, QString(), QString::fromUtf8(path->c_str()),
        CorvantineDialogFilter(CorvantineWizardString(IDS_CV_PROJECT_FILTER)), nullptr, QFileDialog::DontUseNativeDialog);
    if (chosen.isEmpty())
        return false;
    *path = chosen.toStdString();
    return true;
}

void CCorvantineIntroPage::OnBrowse()
{
    std::string path = GetDlgItemText(this, IDC_CV_RECENT);
    if (ChooseProjectFile(&path))
        SetDlgItemText(this, IDC_CV_RECENT, path.c_str());
}

LRESULT CCorvantineIntroPage::OnWizardNext()
{
    UpdateData(true);
    CCorvantineWizard& wizard = Wizard();
    wizard.SetProjectPath(std::string());
    if (startMode_ == 0) {
        wizard.GetOptions().ResetShowSettings();
        if (outputKind_ == kCorvantineFlash)
            wizard.QueueFlashPages();
        else
            wizard.QueueProgramPages();
        return 0;
    }
    const std::string path = GetDlgItemText(this, IDC_CV_RECENT);
    std::error_code error;
    if (path.empty() || !std::filesystem::is_regular_file(path, error)) {
        MessageBox(FormatToString(CorvantineWizardString(IDS_CV_PROJECT_NOT_FOUND).c_str(), path.c_str()),
                   MB_ICONERROR);
        return -1;
    }
    int kind = 0;
    int missing = 0;
    if (!wizard.LoadProject(path.c_str(), &kind, &missing)) {
        MessageBox(FormatToString(CorvantineWizardString(IDS_CV_PROJECT_CANNOT_OPEN).c_str(), path.c_str()),
                   MB_ICONERROR);
        return -1;
    }
    if (missing > 0)
        MessageBox(FormatToString(CorvantineWizardString(IDS_CV_PICTURES_MISSING).c_str(), missing), MB_OK);
    wizard.GetOptions().AddRecentFile(path.c_str());
    wizard.SetProjectPath(path);
    outputKind_ = kind >= kCorvantineProgram && kind <= kCorvantineFlash ? kind : kCorvantineProgram;
    if (outputKind_ == kCorvantineFlash)
        wizard.QueueFlashPages();
    else
        wizard.QueueProgramPages();
    for (int i = 0; i < 3; ++i)
        CheckDlgButton(this, kKindRadios[i], i == outputKind_ ? BST_CHECKED : BST_UNCHECKED);
    return 0;
}

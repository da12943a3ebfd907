#include "creators/pdf/wizard/PDFPages.h"

#include "browser/BrowserFrameIds.h"
#include "browser/BrowserHost.h"
#include "browser/SelectItemsDialog.h"
#include "core/DBNotificationHandlers.h"
#include "creators/album/AlbumItemDialogs.h"
#include "creators/album/CorvantineListLinks.h"
#include "creators/album/QuivoFileList.h"
#include "creators/pdf/wizard/PDFWizardResources.h"
#include "model/DataManagerContext.h"
#include "model/FolderFactory.h"
#include "model/VirtualFolder.h"
#include "platform/ui/DialogTemplates.h"
#include "plugins/host/Image.h"

#include <QApplication>
#include <QFont>

#include <cstdlib>

// ---- The page base ------------------------------------------------------------------------

PDFWizardPage::PDFWizardPage(PDFWizard& wizard, UINT dialogId, UINT title, UINT subtitle)
    : PropertyPage(PDFWizardString(title).c_str()), wizard_(wizard)
{
    LoadTemplate(PDFWizardModule(), dialogId);
    if (subtitle)
        SetHeader(PDFWizardString(title).c_str(), PDFWizardString(subtitle).c_str());
}

std::string PDFWizardPage::PDFWizardText(UINT id)
{
    return PDFWizardString(id);
}

void PDFWizardPage::PostWizardButtons(DWORD flags)
{
    PostMessage(WindowHandle(&wizard_), PSM_SETWIZBUTTONS, 0, static_cast<LPARAM>(flags));
}

int PDFWizardPage::MessageBox(const std::string& text, UINT type)
{
    const QByteArray caption = QApplication::applicationDisplayName().toUtf8();
    return ::MessageBox(WindowHandle(this), text.c_str(), caption.isEmpty() ? nullptr : caption.constData(), type);
}

// ---- What to build ------------------------------------------------------------------------

PDFIntroPage::PDFIntroPage(PDFWizard& wizard) : PDFWizardPage(wizard, IDD_PDF_INTRO, IDS_PDF_INTRO_TITLE, 0)
{
    SetExterior(true);
    CheckDlgButton(this, IDC_PDF_SLIDE_SHOW, BST_CHECKED);
    if (QWidget* title = Item(IDC_PDF_WELCOME)) {
        QFont font(QStringLiteral("Verdana"));
        font.setBold(true);
        font.setPointSize(12);
        title->setFont(font);
    }
}

BOOL PDFIntroPage::OnSetActive()
{
    PostWizardButtons(PSWIZB_NEXT);
    return TRUE;
}

bool PDFIntroPage::OnCommand(UINT id)
{
    switch (id) {
    case IDC_PDF_SLIDE_SHOW:
        Wizard().SetChoice(PDFWizard::kSlideShow);
        return true;
    case IDC_PDF_ALL_IN_ONE:
        Wizard().SetChoice(PDFWizard::kAllInOne);
        return true;
    case IDC_PDF_ONE_EACH:
        Wizard().SetChoice(PDFWizard::kOnePerPicture);
        return true;
    default:
        return PDFWizardPage::OnCommand(id);
    }
}

LRESULT PDFIntroPage::OnWizardNext()
{
    if (IsDlgButtonChecked(this, IDC_PDF_ALL_IN_ONE) == BST_CHECKED)
        Wizard().SetChoice(PDFWizard::kAllInOne);
    else if (IsDlgButtonChecked(this, IDC_PDF_ONE_EACH) == BST_CHECKED)
        Wizard().SetChoice(PDFWizard::kOnePerPicture);
    else
        Wizard().SetChoice(PDFWizard::kSlideShow);
    if (Wizard().GetChoice() == PDFWizard::kSlideShow)
        Wizard().QueueSlideShowPages();
    else
        Wizard().QueueConvertPages();
    return 0;
}

// ---- The pictures -------------------------------------------------------------------------

PDFFilesPage::PDFFilesPage(PDFWizard& wizard)
    : PDFWizardPage(wizard, IDD_PDF_FILES, IDS_PDF_FILES_TITLE, IDS_PDF_FILES_SUBTITLE)
{
}

PDFFilesPage::~PDFFilesPage() = default;

void PDFFilesPage::CreateList()
{
    if (list_)
        return;
    QWidget* place = Item(IDC_PDF_LIST_PLACE);
    const QRect rect = place ? place->geometry() : QRect(0, 0, 300, 200);
    list_ = std::make_unique<CQuivoFileList>(Wizard().Browser(), this, rect, true);
    list_->show();
    if (place)
        place->hide();
    if (!firstInit_) {
        list_->TakeFiles(Wizard().GetPictures());
        return;
    }
    firstInit_ = false;
    CDirRefTable entries;
    if (IBrowser* browser = Wizard().Browser())
        browser->GetEntries(kSourceFileList, entries, 1);
    for (std::int32_t i = 0; i < entries.GetCount();) {
        if (!entries[i] || !IsStillImage(entries[i]))
            entries.RemoveAt(i);
        else
            ++i;
    }
    if (entries.GetCount() > 0)
        list_->SetQuivoEntries(entries);
}

void PDFFilesPage::OnDestroy()
{
    list_.reset();
}

bool PDFFilesPage::IsStillImage(const DirEntryRefCountPtr& entry)
{
    std::string name;
    entry->GetDisplayName(name);
    PlugInManager* manager = Wizard().Manager();
    if (manager)
        return IsStillImageFile(*manager, entry->GetPath().c_str());
    return entry->IsImage() && !entry->IsContainer() && !entry->HasDecoderFlag4() && !entry->HasDecoderFlag8();
}

BOOL PDFFilesPage::OnSetActive()
{
    CreateList();
    const bool moves = Wizard().GetChoice() != PDFWizard::kOnePerPicture;
    for (int id : {IDC_PDF_UP, IDC_PDF_DOWN})
        if (QWidget* button = Item(id))
            button->setVisible(moves);
    UpdateButtons();
    OnSelectionChanged();
    return TRUE;
}

void PDFFilesPage::UpdateButtons()
{
    const bool any = list_ && list_->GetItemCount(true) > 0;
    PostWizardButtons(any ? PSWIZB_BACK | PSWIZB_NEXT : PSWIZB_BACK);
}

bool PDFFilesPage::OnCommand(UINT id)
{
    switch (id) {
    case IDC_PDF_ADD:
        OnAdd();
        return true;
    case IDC_PDF_REMOVE:
        OnRemove();
        return true;
    case IDC_PDF_UP:
        if (list_)
            list_->MoveSelectionStep(true);
        return true;
    case IDC_PDF_DOWN:
        if (list_)
            list_->MoveSelectionStep(false);
        return true;
    default:
        return PDFWizardPage::OnCommand(id);
    }
}

LRESULT PDFFilesPage::OnMessage(Message& message)
{
    if (message.message == CQuivoFileList::kSelectionChangedMessage)
        OnSelectionChanged();
    return 0;
}

bool PDFFilesPage::ChooseItems(std::vector<std::string>* paths)
{
    if (itemChooser)
        return itemChooser(paths);
    return ChoosePictures(this, Wizard().Browser(), paths);
}

void PDFFilesPage::OnAdd()
{
    std::vector<std::string> paths;
    if (ChooseItems(&paths) && list_) {
        bool unsupported = false;
        const CDirRefTable added = list_->EntriesToAdd(
            Wizard().Context(), paths, [this](const DirEntryRefCountPtr& entry) { return IsStillImage(entry); },
            &unsupported);
        if (added.GetCount() > 0)
            list_->SetQuivoEntries(added);
        if (unsupported)
            MessageBox(IDS_PDF_UNSUPPORTED_FILES, MB_OK);
    }
    UpdateButtons();
    OnSelectionChanged();
}

void PDFFilesPage::OnRemove()
{
    if (list_)
        list_->RemoveSelected();
    UpdateButtons();
    OnSelectionChanged();
}

void PDFFilesPage::OnSelectionChanged()
{
    EnableSelectionButtons(list_.get(), this, IDC_PDF_REMOVE, IDC_PDF_UP, IDC_PDF_DOWN);
}

LRESULT PDFFilesPage::OnKickIdle()
{
    if (list_)
        list_->OnIdle();
    return 0;
}

LRESULT PDFFilesPage::OnWizardNext()
{
    SyncPictures();
    return 0;
}

LRESULT PDFFilesPage::OnWizardBack()
{
    SyncPictures();
    return 0;
}

void PDFFilesPage::SyncPictures()
{
    if (!list_)
        return;
    list_->SyncFiles(Wizard().GetPictures(), [](const DirEntryRefCountPtr& entry) {
        auto* file = new CCorvantineFile;
        file->entry = entry;
        file->audioMode = entry->HasEmbeddedAudio(kLoadCatalogueThenSource) ? 1 : 0;
        return file;
    });
}

// ---- Each picture's transition ------------------------------------------------------------

PDFFileSettingsPage::PDFFileSettingsPage(PDFWizard& wizard)
    : PDFWizardPage(wizard, IDD_PDF_FILE_SETTINGS, IDS_PDF_FILE_SETTINGS_TITLE, IDS_PDF_FILE_SETTINGS_SUBTITLE)
{
}

PDFFileSettingsPage::~PDFFileSettingsPage() = default;

void PDFFileSettingsPage::OnDestroy()
{
    listBox_.reset();
}

BOOL PDFFileSettingsPage::OnSetActive()
{
    if (!listBox_) {
        QWidget* place = Item(IDC_PDF_LIST_PLACE);
        const QRect rect = place ? place->geometry() : QRect(0, 0, 400, 220);
        listBox_ = std::make_unique<CCorvantineListBox>(Wizard().Browser(), &Wizard().GetPictures(), this, rect);
        // A PDF page has only its transition.
        listBox_->SetLinkShown(kLinkCaption, false);
        listBox_->SetLinkShown(kLinkAudio, false);
        listBox_->SetRandomLabel("<Random>");
        listBox_->show();
        if (place)
            place->hide();
    }
    PostWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
    listBox_->ResetContent();
    CorvantineFileTable& pictures = Wizard().GetPictures();
    for (std::int32_t i = 0; i < pictures.GetCount(); ++i)
        if (pictures[i] && pictures[i]->entry)
            listBox_->AddFile(pictures[i]);
    return TRUE;
}

LRESULT PDFFileSettingsPage::OnMessage(Message& message)
{
    if (message.message == kCorvantineLinkClickedMessage && message.lParam == kLinkTransition)
        return OnTransitionLink(message.wParam);
    return 0;
}

LRESULT PDFFileSettingsPage::OnTransitionLink(WPARAM item)
{
    CorvantineFileTable& pictures = Wizard().GetPictures();
    CCorvantineFile* file = item < WPARAM(pictures.GetCount()) ? pictures[std::int32_t(item)] : nullptr;
    if (!file)
        return 0;
    int transition = file->transition;
    bool applyToAll = false;
    std::string name;
    if (RunTransitionDialog(&transition, &applyToAll, &name)) {
        for (std::int32_t i = 0; i < pictures.GetCount(); ++i) {
            if (pictures[i] && (applyToAll || pictures[i] == file)) {
                pictures[i]->transition = transition;
                pictures[i]->transitionName = name;
            }
        }
    }
    if (listBox_)
        listBox_->viewport()->update();
    return 0;
}

bool PDFFileSettingsPage::RunTransitionDialog(int* transition, bool* applyToAll, std::string* name)
{
    if (transitionDialog)
        return transitionDialog(transition, applyToAll, name);
    PlugInManager* manager = BrowserHost() ? BrowserHost()->GetSlideShowPlugIns() : nullptr;
    if (!manager)
        return false;
    CCorvantineTransitionDlg dialog(this, 2, *manager);
    dialog.chosenTransition = *transition;
    if (dialog.DoModal() != IDOK)
        return false;
    *transition = dialog.chosenTransition;
    *applyToAll = dialog.applyToAll;
    *name = dialog.GetTransitionName(*transition);
    return true;
}

#include "creators/album/wizard/CorvantinePages.h"

#include "browser/BrowserFrameIds.h"
#include "browser/SelectItemsDialog.h"
#include "core/DBNotificationHandlers.h"
#include "creators/album/QuivoFileList.h"
#include "creators/album/wizard/WizardResources.h"
#include "model/VirtualFolder.h"
#include "model/DataManagerContext.h"

#include <cstdlib>

CCorvantineFilesPage::CCorvantineFilesPage(CCorvantineWizard& wizard) : CCorvantinePage(wizard, IDD_CORVANTINE_FILES)
{
    SetHeader(CorvantineWizardString(IDS_CV_FILES_TITLE).c_str(), CorvantineWizardString(IDS_CV_FILES_SUBTITLE).c_str());
}

CCorvantineFilesPage::~CCorvantineFilesPage() = default;

BOOL CCorvantineFilesPage::OnInitDialog()
{
    QWidget* place = Item(IDC_CV_LIST_PLACE);
    const QRect rect = place ? place->geometry() : QRect(0, 0, 300, 200);
    list_ = std::make_unique<CQuivoFileList>(Wizard().Browser(), this, rect, true);
    list_->show();
    if (place)
        place->hide();
    if (firstFillPending_)
        FirstFill();
    else
        FillFromAlbum();
    return TRUE;
}

void CCorvantineFilesPage::OnDestroyWindow()
{
    list_.reset();
}

void CCorvantineFilesPage::FirstFill()
{
    CDirRefTable entries;
    IBrowser* browser = Wizard().Browser();
    if (browser)
        browser->GetEntries(useImageBasket_ ? kSourceImageBasket : kSourceFileList, entries, 1);
    // The folders' sorted contents come first, in the order the folders were chosen, then the
    // single files in theirs.
    std::vector<DirEntryRefCountPtr> folders;
    for (std::int32_t i = 0; i < entries.GetCount();) {
        if (entries[i] && entries[i]->IsContainer()) {
            folders.push_back(entries[i]);
            entries.RemoveAt(i);
        } else {
            ++i;
        }
    }
    CDataManagerContext* context = Wizard().Context();
    std::int32_t front = 0;
    for (const DirEntryRefCountPtr& folder : folders) {
        if (!context)
            break;
        CDirRefTable contents;
        if (context->BrowseFolder(folder->GetPath(), nullptr, contents, BrowseSwitches{}) != 0)
            continue;
        contents.SortByField(context, 1, 4, 0, 0, 1, 0);
        for (std::int32_t i = 0; i < contents.GetCount(); ++i)
            entries.InsertAt(front++, contents[i]);
    }
    for (std::int32_t i = 0; i < entries.GetCount();) {
        if (!entries[i] || !IsStillImage(entries[i]))
            entries.RemoveAt(i);
        else
            ++i;
    }
    TakeEntries(entries);
    firstFillPending_ = false;
}

void CCorvantineFilesPage::FillFromAlbum()
{
    if (list_)
        list_->TakeFiles(Wizard().GetAlbumFiles());
}

void CCorvantineFilesPage::TakeEntries(const CDirRefTable& entries)
{
    if (list_)
        list_->SetQuivoEntries(entries);
}

bool CCorvantineFilesPage::IsStillImage(const DirEntryRefCountPtr& entry)
{
    return entry->IsImage() && !entry->IsContainer();
}

BOOL CCorvantineFilesPage::OnSetActive()
{
    CCorvantinePage::OnSetActive();
    ApplyNextRule();
    EnableDlgItem(this, IDC_CV_REMOVE, list_ && list_->GetItemCount(true) > 0 && list_->GetSelectedCount() > 0);
    return TRUE;
}

void CCorvantineFilesPage::ApplyNextRule()
{
    const int count = list_ ? list_->GetItemCount(true) : 0;
    bool next = count > 1;
    if (count == 1) {
        DirEntryRefCountPtr entry = list_->GetEntryForFetch(0);
        int pages = 0;
        next = entry && entry->GetPageCount(&pages, kLoadCatalogueThenSource) && pages > 1;
    }
    PostWizardButtons(next ? PSWIZB_BACK | PSWIZB_NEXT : PSWIZB_BACK);
}

bool CCorvantineFilesPage::OnCommand(UINT id)
{
    switch (id) {
    case IDC_CV_ADD:
        OnAdd();
        return true;
    case IDC_CV_REMOVE:
        OnRemove();
        return true;
    case IDC_CV_UP:
        OnMoveUp();
        return true;
    case IDC_CV_DOWN:
        OnMoveDown();
        return true;
    default:
        return CCorvantinePage::OnCommand(id);
    }
}

LRESULT CCorvantineFilesPage::OnMessage(Message& message)
{
    if (message.message == CQuivoFileList::kSelectionChangedMessage)
        OnSelectionChanged();
    return 0;
}

bool CCorvantineFilesPage::ChooseItems(std::vector<std::string>* paths)
{
    if (itemChooser)
        return itemChooser(paths);
    return ChoosePictures(this, Wizard().Browser(), paths);
}

void CCorvantineFilesPage::OnAdd()
{
    std::vector<std::string> paths;
    if (ChooseItems(&paths) && list_) {
        bool unsupported = false;
        const CDirRefTable added = list_->EntriesToAdd(
            Wizard().Context(), paths, [this](const DirEntryRefCountPtr& entry) { return IsStillImage(entry); },
            &unsupported);
        if (added.GetCount() > 0)
            TakeEntries(added);
        if (unsupported)
            MessageBox(CorvantineWizardString(IDS_CV_UNSUPPORTED_FILES), MB_OK);
    }
    ApplyNextRule();
}

void CCorvantineFilesPage::OnRemove()
{
    if (list_)
        list_->RemoveSelected();
    ApplyNextRule();
}

void CCorvantineFilesPage::OnMoveUp()
{
    if (list_)
        list_->MoveSelectionStep(true);
}

void CCorvantineFilesPage::OnMoveDown()
{
    if (list_)
        list_->MoveSelectionStep(false);
}

void CCorvantineFilesPage::OnSelectionChanged()
{
    EnableSelectionButtons(list_.get(), this, IDC_CV_REMOVE, IDC_CV_UP, IDC_CV_DOWN);
}

LRESULT CCorvantineFilesPage::OnKickIdle()
{
    if (list_)
        list_->OnIdle();
    return 0;
}

LRESULT CCorvantineFilesPage::OnWizardNext()
{
    SyncAlbumItems();
    return 0;
}

LRESULT CCorvantineFilesPage::OnWizardBack()
{
    SyncAlbumItems();
    return 0;
}

void CCorvantineFilesPage::SyncAlbumItems()
{
    if (!list_)
        return;
    list_->SyncFiles(Wizard().GetAlbumFiles(), [](const DirEntryRefCountPtr& entry) {
        auto* file = new CCorvantineFile;
        file->entry = entry;
        file->audioMode = 0;
        if (entry->HasEmbeddedAudio(kLoadCatalogueThenSource)) {
            file->audioMode = 1;
        } else if (entry->HasAudio(false)) {
            std::string wav;
            if (entry->GetCompanionWavPath(&wav))
                file->audioFile = wav;
        }
        return file;
    });
}

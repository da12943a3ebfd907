#include "creators/album/QuivoDlg.h"

#include "core/DBNotificationHandlers.h"
#include "core/Options.h"
#include "core/OptionsViewer.h"
#include "core/ProgramHelp.h"
#include "creators/album/QuivoFileList.h"
#include "creators/album/QuivoScreenSaver.h"
#include "datamanager/DataManagerContext.h"
#include "datamanager/metadata/MetadataUtility.h"
#include "model/VirtualFolder.h"
#include "platform/ui/DialogTables.h"
#include "platform/ui/DialogTemplateList.h"
#include "platform/ui/DialogTemplates.h"
#include "plugins/host/Image.h"
#include "plugins/host/PlugInManager.h"
#include "slideshow/SlideShow.h"
#include "slideshow/SlideShowDlg.h"

#include <iterator>

namespace {

enum : UINT {
    IDD_QUIVO = 140,
    IDS_ITEMS_NOT_SUPPORTED = 1468,
    IDS_SAVER_NEEDS_TWO = 1477,
};

constexpr int kHelpContext = 7000;

const StringResource kQuivoStrings[] = {
    {IDS_ITEMS_NOT_SUPPORTED, "部分選取的項目不受支援，將不會加入。"},
    {IDS_SAVER_NEEDS_TWO, "螢幕保護程式至少需要兩張相片。"},
};

const DialogItemResource kItems[] = {
    {"Static", "", CQuivoDlg::kPlaceholder, 7, 7, 250, 150, DWORD{WS_VISIBLE} | 7},
    {"Button", "新增(&A)...", CQuivoDlg::kAdd, 264, 7, 60, 14, dialogstyles::kTab | BS_PUSHBUTTON},
    {"Button", "移除(&R)", CQuivoDlg::kRemove, 264, 25, 60, 14, dialogstyles::kTab | BS_PUSHBUTTON},
    {"Button", "設定(&S)...", CQuivoDlg::kSettings, 264, 43, 60, 14, dialogstyles::kTab | BS_PUSHBUTTON},
    {"Button", "設定為螢幕保護程式(&C)", CQuivoDlg::kUseAsScreenSaver, 7, 164, 200, 10,
     dialogstyles::kTab | BS_AUTOCHECKBOX},
    {"Button", "確定", IDOK, 156, 182, 50, 14, dialogstyles::kTab | WS_GROUP | BS_DEFPUSHBUTTON},
    {"Button", "取消", IDCANCEL, 210, 182, 50, 14, dialogstyles::kTab | BS_PUSHBUTTON},
    {"Button", "說明(&H)", CQuivoDlg::kHelpButton, 264, 182, 60, 14, dialogstyles::kTab | BS_PUSHBUTTON},
};
const DialogResource kDialog = {"螢幕保護程式相片", 0, 0, 331, 203, DS_SETFONT, "MS Shell Dlg", 8, kItems,
                                std::size(kItems)};

HINSTANCE QuivoModule()
{
    static HINSTANCE module = [] {
        HINSTANCE instance = RegisterStringTable("Lumvex7", kQuivoStrings);
        RegisterDialog(instance, IDD_QUIVO, kDialog);
        return instance;
    }();
    return module;
}
[[maybe_unused]] const bool kQuivoTemplatesListed = ListDialogTemplates([] { QuivoModule(); });

bool Listed(const CDirRefTable& entries, const DirEntryRefCountPtr& entry)
{
    for (std::int32_t i = 0; i < entries.GetCount(); ++i)
        if (entries[i].Get() == entry.Get())
            return true;
    return false;
}

} // namespace

std::unique_ptr<CSlideShowOptions> MakeQuivoProfile()
{
    return std::make_unique<CSlideShowOptions>(kOptionsKeyPath, "Quivo");
}

CQuivoDlg::CQuivoDlg(QWidget* parent, IBrowser* browser, PlugInManager* manager)
    : DialogBase(parent), dataPath(QuivoDataPath()), browser_(browser), manager_(manager)
{
    if (std::optional<DialogTemplate> dialogTemplate = FindDialogTemplate(QuivoModule(), IDD_QUIVO)) {
        PutGuiFont(*dialogTemplate, DoubleByteSystem(), UserInterfaceFont());
        BuildDialogControls(this, *dialogTemplate);
    }
    // The controls have no pages of their own: each opens the dialog's page.
    ControlHelp(this, std::vector<ControlHelpTopic>{}, kHelpContext);
}

CQuivoDlg::~CQuivoDlg()
{
    delete list_;
}

bool CQuivoDlg::IsStillImage(const DirEntryRefCountPtr& entry)
{
    if (!entry)
        return false;
    if (manager_) {
        std::string name;
        entry->GetDisplayName(name);
        return IsStillImageFile(*manager_, name.c_str());
    }
    return entry->IsImage();
}

bool CQuivoDlg::HasDecoder(const DirEntryRefCountPtr& entry)
{
    if (!manager_)
        return entry->IsImage();
    const std::string extension = PlugInManager::GetFileExtension(entry->GetPath().c_str());
    return !extension.empty() && manager_->FindDecoderFormatByExtension(extension.c_str(), nullptr) != nullptr;
}

void CQuivoDlg::AppendStillImages(CDirRefTable& entries, const CDirRefTable& candidates, bool* unsupported)
{
    for (std::int32_t i = 0; i < candidates.GetCount(); ++i) {
        const DirEntryRefCountPtr& entry = candidates[i];
        if (!IsStillImage(entry)) {
            if (unsupported)
                *unsupported = true;
            continue;
        }
        if (!Listed(entries, entry))
            entries.Add(entry);
    }
}

BOOL CQuivoDlg::OnInitDialog()
{
    ConnectButtons();
    QWidget* placeholder = Item(kPlaceholder);
    const QRect rect = placeholder ? placeholder->geometry() : QRect(0, 0, 300, 200);
    if (placeholder)
        placeholder->hide();
    list_ = new CQuivoFileList(browser_, this, rect, false, kListId);

    CDirRefTable selection, entries;
    if (browser_)
        browser_->GetEntries(0, selection, 1);
    AppendStillImages(entries, selection, nullptr);
    LoadQuivoPictures(dataPath, browser_ ? browser_->GetDataContext() : nullptr, entries);
    list_->SetQuivoEntries(entries);
    list_->show();

    CheckDlgButton(this, kUseAsScreenSaver, IsOwnScreenSaverActive() ? BST_CHECKED : BST_UNCHECKED);
    OnSelectionChanged();
    return TRUE;
}

bool CQuivoDlg::OnCommand(UINT id)
{
    switch (id) {
    case kAdd:
        OnAdd();
        return true;
    case kRemove:
        OnRemove();
        return true;
    case kSettings:
        OnSettings();
        return true;
    case kHelpButton:
        OnHelpButton();
        return true;
    default:
        return DialogBase::OnCommand(id);
    }
}

LRESULT CQuivoDlg::WindowProc(Message& message)
{
    if (message.message == CQuivoFileList::kSelectionChangedMessage) {
        OnSelectionChanged();
        return 0;
    }
    return DialogBase::WindowProc(message);
}

void CQuivoDlg::OnSelectionChanged()
{
    EnableDlgItem(this, kRemove, list_ && list_->GetSelectedCount() > 0);
}

void CQuivoDlg::OnAdd()
{
    std::vector<std::string> paths;
    if (!choosePictures || !choosePictures(this, &paths) || !list_)
        return;
    CDataManagerContext* context = browser_ ? browser_->GetDataContext() : nullptr;
    CDirRefTable chosen, entries;
    for (const std::string& path : paths)
        if (DirEntryRefCountPtr entry = context ? context->GetEntry(path) : DirEntryRefCountPtr())
            chosen.Add(entry);
    list_->CopyEntries(entries);
    bool unsupported = false;
    AppendStillImages(entries, chosen, &unsupported);
    list_->SetQuivoEntries(entries);
    OnSelectionChanged();
    if (unsupported)
        ResourceMessageBox(QuivoModule(), IDS_ITEMS_NOT_SUPPORTED, MB_OK, WindowHandle(this));
}

void CQuivoDlg::OnRemove()
{
    if (list_)
        list_->RemoveSelected();
    OnSelectionChanged();
}

void CQuivoDlg::RunSettingsDialog(CSlideShowOptions& profile)
{
    if (!manager_)
        return;
    CSlideShow show;
    CSlideShowDlg dialog(this, *manager_);
    dialog.SetSlideShow(&show);
    dialog.SetOptions(&profile);
    dialog.SetDataManagerContext(browser_ ? browser_->GetDataContext() : nullptr);
    dialog.SetScreenSaverMode();
    dialog.DoModal();
}

void CQuivoDlg::OnSettings()
{
    // The profile saves itself when it goes, whatever the dialog's answer.
    std::unique_ptr<CSlideShowOptions> profile = MakeQuivoProfile();
    RunSettingsDialog(*profile);
}

void CQuivoDlg::OnHelpButton()
{
    OpenProgramHelp(kHelpContext);
}

std::string CQuivoDlg::ExpandText(const DirEntryRefCountPtr& entry, const std::string& text)
{
    auto* context = dynamic_cast<DataManager::CDataManagerContext*>(entry->GetContext());
    DataManager::CMetadataManager* metadata = context ? context->GetMetadataManager() : nullptr;
    if (!metadata)
        return text;
    DataManager::FieldTextStyle style;
    style.customDateTime = context->IsCustomDateFormatSelected() != 0;
    if (style.customDateTime) {
        context->GetCustomDateFormat(style.dateFormat);
        context->GetCustomTimeFormat(style.timeFormat);
    }
    std::string out;
    DataManager::CMetadataUtility::GetFieldText(*metadata, text, &out, entry, style);
    return out;
}

std::vector<QuivoRecord> CQuivoDlg::MakeRecords(const CSlideShowOptions& profile)
{
    std::vector<QuivoRecord> records;
    CDirRefTable entries;
    if (list_)
        list_->CopyEntries(entries);
    for (std::int32_t i = 0; i < entries.GetCount(); ++i) {
        const DirEntryRefCountPtr& entry = entries[i];
        // A picture no decoder reads is no picture for the saver either.
        if (!entry || !HasDecoder(entry))
            continue;
        QuivoRecord record;
        record.path = entry->GetPath();
        if (profile.useHeader)
            record.header = ExpandText(entry, profile.headerText);
        if (profile.useFooter)
            record.footer = ExpandText(entry, profile.footerText);
        records.push_back(std::move(record));
    }
    return records;
}

void CQuivoDlg::OnOK()
{
    CDirRefTable entries;
    if (list_)
        list_->CopyEntries(entries);
    if (entries.GetCount() < 2) {
        ResourceMessageBox(QuivoModule(), IDS_SAVER_NEEDS_TWO, MB_OK, WindowHandle(this));
        return;
    }
    std::unique_ptr<CSlideShowOptions> profile = MakeQuivoProfile();
    // A list that cannot be written leaves the old one whole; the saver choice still applies.
    if (!dataPath.empty())
        WriteQuivoData(dataPath, MakeRecords(*profile));
    ApplyScreenSaverChoice(IsDlgButtonChecked(this, kUseAsScreenSaver) == BST_CHECKED);
    DialogBase::OnOK();
}

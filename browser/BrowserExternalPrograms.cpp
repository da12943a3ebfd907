// The browser frame's commands that hand its selection to something outside the window: the
// external photo editors, the desktop's open and edit applications, the synchronisation
// wizard, settings and program, the disc wizard, the print dialogs, the help and contact
// pages, the help of a plug-in, the capture settings and the photo-sharing actions.

#include "browser/Browser.h"
#include "browser/ConfigPhotoEditors.h"
#include "browser/BrowserDatabaseTools.h"

#include "browser/BrowserEverydayCommands.h"
#include "browser/BrowserExternal.h"
#include "browser/BrowserFileList.h"
#include "browser/BrowserHost.h"
#include "browser/BrowserResources.h"
#include "browser/BrowserTools.h"
#include "core/ColorManager.h"
#include "core/DBRecords.h"
#include "core/WindowUtils.h"
#include "datamanager/DBFSAccess.h"
#include "dialogs/SyncWizard.h"
#include "model/DataManagerContext.h"
#include "model/VirtualFolder.h"
#include "platform/modules/Module.h"
#include "platform/shell/Help.h"
#include "platform/sync/NamedSync.h"
#include "platform/ui/Dialogs.h"
#include "plugins/extensions/ExtensionStrings.h"
#include "plugins/host/Image.h"
#include "plugins/host/PlugInManager.h"

#include <QGuiApplication>

#include <algorithm>

namespace {

constexpr char kSettingsKey[] = "Software\\Qor Systems\\Lumvex\\70";
constexpr char kHelpFile[] = "Lumvex7.chm";
constexpr UINT IDS_SUPPORT_ADDRESS = 599;

bool IsFlaggedFormat(CDirEntry& entry)
{
    return entry.HasDecoderFlag4() || entry.HasDecoderFlag8();
}

std::string ProgramTransferPath(CDirEntry& entry)
{
    std::string path;
    entry.GetDisplayName(path, 2);
    return path;
}

bool IsSharedFolder(const DirEntryRefCountPtr& entry)
{
    if (!entry)
        return false;
    RefCountPtr<CVirtualFolder> folder;
    entry->OpenAsFolder(folder);
    return folder && folder->GetShareDefinitionID() > 0;
}

bool AnyExcluded(const CDirRefTable& entries)
{
    for (std::int32_t i = 0; i < entries.GetCount(); ++i)
        if (entries[i]->IsExcluded())
            return true;
    return false;
}

} // namespace

void CBrowser::RegisterExternalCommands()
{
    RegisterExternalResources();
    LoadAccelerators(IDR_BROWSER_EXTERNAL_KEYS);
    photoEditors_.Load(kPhotoEditorsKeyPath);
    CommandMap& map = Commands();
    map.OnRange(kFirstEditorCommand, kFirstEditorCommand + 999,
                [this](UINT id) { OpenInEditor(photoEditors_.GetByCommandId(id)); });
    map.OnUpdateRange(kFirstEditorCommand, kFirstEditorCommand + 999, [this](CmdUI& ui) { OnUpdateEditorCommand(ui); });
    map.On(ID_EDIT_IMAGE, [this] { OpenInEditor(photoEditors_[photoEditors_.GetDefaultIndex()]); });
    map.OnUpdate(ID_EDIT_IMAGE, [this](CmdUI& ui) { OnUpdateEditorCommand(ui); });
    map.On(ID_CONFIGURE_EDITORS, [this] { OnConfigureEditors(); });
    map.On(ID_OPEN_WITH_PROGRAM, [this] { OnShellVerb("open"); });
    map.On(ID_EDIT_WITH_PROGRAM, [this] { OnShellVerb("edit"); });
    map.On(ID_SYNC_CREATE, [this] { OnSyncWizard(); });
    map.On(ID_SYNC_EDIT, [this] { OnSyncSettings(212); });
    map.On(ID_SYNC_DEVICE, [this] { OnSyncSettings(10343); });
    map.On(ID_CREATE_DISC, [this] { OnCreateDisc(); });
    for (UINT id : std::initializer_list<UINT>{ID_PRINT, ID_PRINT_IMAGES, ID_PRINT_CONTACT_SHEET, ID_CREATE_CONTACT_SHEET})
        map.On(id, [this, id] { OnPrintCommand(id); });
    map.On(ID_CONTACT_MAKER, [this] { Tools().ShowHelp("ContactInfo.chm", 300); });
    map.On(ID_ORDER_BY_PHONE, [this] { Tools().ShowHelp("ContactInfo.chm", 300); });
    for (UINT id : std::initializer_list<UINT>{2023u, 2202u, 2203u, 2207u, 2209u, 2213u, 2424u, 2874u})
        map.On(id, [this, id] { OnHelpLinks(id); });
    map.OnRange(ID_PLUGIN_HELP_FIRST, ID_PLUGIN_HELP_LAST, [this](UINT id) { OnPlugInHelp(id); });
    map.On(ID_CAPTURE_SETTINGS, [this] { OnCaptureSettings(); });
    for (UINT id : std::initializer_list<UINT>{UINT(ID_SHARE), ID_SHARE_TELL_FRIEND, ID_SHARE_PROPERTIES, ID_SHARE_MY_WEB_PAGE})
        map.On(id, [this, id] { OnShareCommand(id); });
    map.OnUpdate(ID_SHARE_TELL_FRIEND, [this](CmdUI& ui) { OnUpdateShareCommand(ui); });
    map.OnUpdate(ID_SHARE_PROPERTIES, [this](CmdUI& ui) { OnUpdateShareCommand(ui); });
    map.OnUpdate(ID_SHARE_MY_WEB_PAGE, [this](CmdUI& ui) { OnUpdateMyWebPage(ui); });
    map.OnUpdate(ID_OPEN_WITH_PROGRAM, [this](CmdUI& ui) { OnUpdateShellVerb(ui); });
    map.OnUpdate(ID_EDIT_WITH_PROGRAM, [this](CmdUI& ui) { OnUpdateShellVerb(ui); });
}

// ---- Editors ----

void CBrowser::OpenInEditor(PhotoEditor* editor)
{
    if (!editor)
        return;
    CDirRefTable focused;
    GetEntries(kSourceFocused, focused, 1);
    CDirRefTable entries;
    const bool picturesOnly = editor->self || AcceptsFileList(*editor);
    for (std::int32_t i = 0; i < focused.GetCount(); ++i) {
        CDirEntry& entry = *focused[i].Get();
        if (picturesOnly && (IsFlaggedFormat(entry) || !entry.IsImage()))
            continue;
        entries.Add(focused[i]);
    }
    if (entries.GetCount() == 0)
        return;
    if (editor->self)
        OpenEntries(entries, 0, 0, 1, 0);
    else
        LaunchEditor(entries, *editor);
}

// Every path is an argument of its own, so no name can split or end the list; an editor that
// reads a list file gets the file instead.
LONG CBrowser::LaunchEditor(const CDirRefTable& entries, PhotoEditor& editor)
{
    std::vector<std::string> paths;
    for (std::int32_t i = 0; i < entries.GetCount(); ++i)
        paths.push_back(ProgramTransferPath(*entries[i].Get()));
    EditorLaunch launch = BuildEditorLaunch(editor, paths);
    if (launch.argv.empty())
        return ERROR_INVALID_PARAMETER;
    if (!launch.listLines.empty()) {
        const std::string list = WriteEditorListFile(launch.listLines);
        if (list.empty())
            return -1;
        launch.argv.back() = list;
    }
    return Tools().StartProgram(launch.argv);
}

void CBrowser::OnUpdateEditorCommand(CmdUI& ui)
{
    PhotoEditor* editor = ui.Id() == ID_EDIT_IMAGE ? photoEditors_[photoEditors_.GetDefaultIndex()]
                                                      : photoEditors_.GetByCommandId(ui.Id());
    const CSelectionProperties* s = GetFocusedSelectionProperties();
    if (!s || s->itemCount < 1 || !s->someIsFile || !s->someIsPlainPicture) {
        ui.Enable(false);
        return;
    }
    CDirRefTable entries;
    GetEntries(kSourceFocused, entries, 1);
    if (entries.GetCount() == 0 || !editor) {
        ui.Enable(true);
        return;
    }
    if (entries.GetCount() > 1) {
        ui.Enable(editor->multipleFiles != 0);
        return;
    }
    CDirEntry& entry = *entries[0].Get();
    const bool picturesOnly = editor->self || AcceptsFileList(*editor);
    ui.Enable(!(picturesOnly && IsFlaggedFormat(entry)) && entry.IsImage());
}

void CBrowser::OnConfigureEditors()
{
    CConfigPhotoEditors dialog(this);
    dialog.SetTable(&photoEditors_);
    dialog.DoModal();
    ApplyEditorImages();
}

// ---- The desktop's applications ----

// A file that nothing could be started for, not even the choice of a program, says so.
void CBrowser::OnShellVerb(const char* verb)
{
    CDirRefTable entries;
    GetEntries(kSourceFocused, entries, 1);
    if (entries.GetCount() == 0 || !entries[0]->IsFile())
        return;
    const std::string path = ProgramTransferPath(*entries[0].Get());
    LONG result = ERROR_SUCCESS;
    {
        WaitCursor wait;
        result = Tools().OpenWithDesktop(path, verb);
    }
    if (result != ERROR_SUCCESS)
        MessageBox(frame_, BrowserString(IDS_NO_APPLICATION), nullptr, MB_OK | MB_ICONINFORMATION);
}

void CBrowser::OnUpdateShellVerb(CmdUI& ui)
{
    const CSelectionProperties* s = GetFocusedSelectionProperties();
    ui.Enable(s && s->itemCount == 1 && s->someIsFile);
}

// ---- Synchronisation ----

void CBrowser::OnSyncWizard()
{
    ExternalDialogRequest request;
    request.kind = ExternalDialog::SyncWizard;
    CDirRefTable entries;
    GetEntries(kSourceFocused, entries, 1);
    request.texts.push_back(entries.GetCount() > 0 && entries[0]->IsContainer() ? entries[0]->GetPath() : "");
    if (Tools().RunExternalDialog(this, request) != kWizardFinish)
        return;
    const std::string name = request.projectName;
    RegisterSyncDevice(request.sync.destinationPath, request.sync, name);
    // Without its file the synchronisation program can neither run the set now nor later.
    if (!WriteSyncSetFileOrTell(request.sync, name, frame_))
        return;
    if (request.schedule) {
        ExternalDialogRequest schedule;
        schedule.kind = ExternalDialog::SyncSchedule;
        schedule.texts.push_back(name);
        Tools().RunExternalDialog(this, schedule);
    }
    if (request.syncNow)
        RunSyncProgram(name);
}

void CBrowser::OnSyncSettings(int dialog)
{
    ExternalDialogRequest request;
    request.kind = ExternalDialog::SyncSettings;
    request.values.push_back(dialog);
    const int result = Tools().RunExternalDialog(this, request);
    if (dialog == 10343 && result != kToolCancel)
        folderPane_->Record("ReloadDevices");
}

bool CBrowser::RegisterSyncDevice(const std::string& destination, SyncSettings& settings, const std::string& name)
{
    settings.destinationSignature = SyncDriveSignature(destination);
    CDBSyncDeviceRec device;
    device.isPush = 1;
    device.isPull = 255;
    device.name = name;
    device.deviceIdentity = std::to_string(settings.destinationSignature);
    const std::vector<BYTE> block = settings.ToBlock();
    device.SetData(block.data(), static_cast<std::int32_t>(block.size()));
    auto* catalogue = dynamic_cast<DataManager::CDBFSAccess*>(context_ ? context_->GetDBFSAccess() : nullptr);
    return catalogue && catalogue->AddSyncDevice(&device);
}

void CBrowser::OnCreatePdf()
{
    ExternalDialogRequest request;
    request.kind = ExternalDialog::PdfWizard;
    Tools().RunExternalDialog(this, request);
}

bool CBrowser::RunSyncProgram(const std::string& name)
{
    // The suite's program where it was built or installed (else the one the machine hive names),
    // else the one on the search path.
    std::string program;
    if (!FindSyncProgram(&program))
        program = kSyncProgram;
    if (Tools().StartProgram({program, kSyncProgramToken, name + ".ini"}) == ERROR_SUCCESS)
        return true;
    MessageBox(frame_, BrowserString(IDS_SYNC_START_FAILED), nullptr, MB_OK);
    return false;
}

// ---- The disc wizard ----

void CBrowser::OnCreateDisc()
{
    if (!DatabaseTools().DiscWritingAvailable()) {
        MessageBoxRes(Instance(), frame_, IDS_CREATE_DISC_NEEDS_PACKAGE, IDS_BROWSER_MEDIA_PACKAGE_MISSING, MB_OK);
        return;
    }
    NamedMutex running;
    const LONG made = running.Create(kDiscWizardObjectName);
    if (made != ERROR_SUCCESS) {
        if (made == ERROR_ALREADY_EXISTS)
            MessageBox(frame_, BrowserString(IDS_DISC_WIZARD_RUNNING), nullptr, MB_OK);
        return;
    }
    ExternalDialogRequest request;
    request.kind = ExternalDialog::DiscWizard;
    const int pane = GetFocusedPaneKind();
    request.values = {pane == kFileListPane ? 1 : 0, pane == kImageBasketPane ? 1 : 0};
    Tools().RunExternalDialog(this, request);
}

// ---- Printing ----

namespace {

// The colour space is built from the picture printed first (its embedded profile, or the
// input profile), so the dialog never prints through the colour space of a picture painted
// before.
void FillPrintColours(CLumvexColorManager* manager, const DirEntryRefCountPtr& focused, ExternalPrintRequest* print)
{
    if (!manager || !manager->IsEnabled())
        return;
    IBrowserHost* host = BrowserHost();
    PlugInManager* plugIns = host ? host->GetSlideShowPlugIns() : nullptr;
    if (plugIns && focused) {
        Image picture(*plugIns, focused->GetPath().c_str());
        picture.Open();
        manager->CreateColorSpace(&picture);
        picture.Close();
    }
    print->colourManagement = true;
    print->colourSpace = manager->GetColorSpace();
    manager->GetMonitorProfile(&print->monitorProfile);
    manager->GetProofProfile(&print->proofProfile);
    manager->GetPrinterProfile(&print->printerProfile);
    print->proofing = manager->IsProofing();
}

} // namespace

void CBrowser::OnPrintCommand(UINT id)
{
    ExternalDialogRequest request;
    request.kind = ExternalDialog::Print;
    GetEntries(kSourceFocused, request.entries, 1);
    if (request.entries.GetCount() == 0)
        return;
    request.values.push_back(static_cast<int>(id));
    request.print.settingsKey = std::string(kSettingsKey) + "\\PrintOptions";
    request.print.helpFile = kHelpFile;
    if (id == ID_PRINT)
        request.print.layoutHelpFile = "Tessaline3_CS.chm";
    FillPrintColours(colorManager_, request.entries[0], &request.print);
    Tools().RunExternalDialog(this, request);
    raise();
    activateWindow();
}

// ---- Help, contact and online pages ----

void CBrowser::OnHelpLinks(UINT id)
{
    if (id == ID_HELP_SUPPORT_PAGE) {
        Tools().OpenAddress(BrowserString(IDS_SUPPORT_ADDRESS));
        return;
    }
    const std::pair<UINT, std::pair<int, int>> links[] = {
        {2202, {2, 0}}, {2203, {3, 0}}, {2207, {2, 3}}, {2209, {2, 10}}, {2213, {2, 1}}, {2424, {2, 1}}, {2874, {2, 15}},
    };
    for (const auto& [command, link] : links)
        if (command == id)
            OpenOnlineServicesLink(link.first, link.second, {});
}

void CBrowser::OnPlugInHelp(UINT id)
{
    // Each family's items in the help menu's sub-menus, plug-in 0 first.
    static constexpr struct {
        UINT first, last;
        PlugInManager::FamilyIndex family;
    } kFamilies[] = {
        {2679, 2710, PlugInManager::kDecoder}, {2711, 2740, PlugInManager::kEncoder},
        {2741, 2760, PlugInManager::kPane},    {2761, 2790, PlugInManager::kCommand},
        {2791, 2820, PlugInManager::kCamera},  {2821, 2850, PlugInManager::kArchive},
    };
    const auto found = std::find_if(std::begin(kFamilies), std::end(kFamilies),
                                    [id](const auto& f) { return id >= f.first && id <= f.last; });
    IBrowserHost* host = BrowserHost();
    PlugInManager* manager = host ? host->GetSlideShowPlugIns() : nullptr;
    if (found == std::end(kFamilies) || !manager)
        return;
    Table<PlugIn> plugIns;
    manager->GetFamilySnapshot(found->family, plugIns);
    const std::int32_t index = static_cast<std::int32_t>(id - found->first);
    if (index >= plugIns.GetCount() || !plugIns[index])
        return;
    PlugIn* plugIn = plugIns[index];
    if (plugIn->Help(static_cast<QWidget*>(this), 1, 0) == plugIn->GetFamily().missingCode)
        MessageBoxRes(ExtensionStringModule(), frame_, IDS_NO_PLUGIN_HELP, IDS_NO_PLUGIN_HELP_CAPTION, MB_OK);
}

// ---- Capture settings ----

void CBrowser::OnCaptureSettings()
{
    ExternalDialogRequest request;
    request.kind = ExternalDialog::CaptureSettings;
    PhotoEditor* editor = photoEditors_[photoEditors_.GetDefaultIndex()];
    CDirRefTable folders;
    std::vector<CCategory> categories;
    std::vector<CCalendarDateRange> ranges;
    GetFilterSelection(folders, categories, ranges);
    request.texts = {editor ? editor->path : std::string(),
                     folders.GetCount() > 0 ? folders[0]->GetPath() : modules::ProgramFolder(), kSettingsKey, kHelpFile};
    Tools().RunExternalDialog(this, request);
}

// ---- Photo sharing ----

void CBrowser::OnShareCommand(UINT id)
{
    ExternalDialogRequest request;
    request.values.push_back(static_cast<int>(id));
    switch (GetFocusedPaneKind()) {
    case kFolderPane:
    case kFileListPane: {
        CDirRefTable entries;
        GetEntries(kSourceFocused, entries, 1);
        if (entries.GetCount() == 0)
            return;
        request.kind = ExternalDialog::ShareFolder;
        request.entries.Add(entries[0]);
        if (id == ID_SHARE)
            request.values.push_back(IsSharedFolder(entries[0]) ? 1 : 0);
        break;
    }
    case kCategoryPane: {
        const CategoryTreeItem item = categoryPane_->GetSelectedItem();
        if (item.kind != CategoryTreeItem::kCategory)
            return;
        request.kind = ExternalDialog::ShareCategory;
        request.texts.push_back(item.text);
        if (id == ID_SHARE)
            request.values.push_back(categoryPane_->Answer("IsSharedItem") ? 1 : 0);
        break;
    }
    default:
        return;
    }
    Tools().RunExternalDialog(this, request);
}

void CBrowser::OnUpdateShareCommand(CmdUI& ui)
{
    bool on = false;
    switch (GetFocusedPaneKind()) {
    case kFolderPane: on = IsSharedFolder(folderPane_->GetSelectedEntry()); break;
    case kCategoryPane:
        on = categoryPane_->GetSelectedItem().kind == CategoryTreeItem::kCategory && categoryPane_->Answer("IsSharedItem");
        break;
    case kFileListPane: {
        const CSelectionProperties* s = list_->GetSelectionProperties();
        CDirRefTable entries;
        GetEntries(kSourceFileList, entries, 1);
        on = s && s->itemCount == 1 && s->someIsContainer && s->someIsFileSystemItem && entries.GetCount() > 0 &&
             !AnyExcluded(entries) && IsSharedFolder(entries[0]);
        break;
    }
    default: break;
    }
    ui.Enable(on);
}

void CBrowser::OnUpdateMyWebPage(CmdUI& ui)
{
    const CSelectionProperties* s = GetFocusedSelectionProperties();
    CDirRefTable entries;
    GetEntries(kSourceFocused, entries, 1);
    ui.Enable(s && s->itemCount == 1 && s->someIsContainer && entries.GetCount() > 0 && IsSharedFolder(entries[0]));
}

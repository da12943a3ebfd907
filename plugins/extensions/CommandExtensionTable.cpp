#include "plugins/extensions/CommandExtensionTable.h"

#include "core/DBNotificationHandlers.h"
#include "core/ProgressDialog.h"
#include "core/SelectionProperties.h"
#include "core/WindowUtils.h"
#include "model/DirEntry.h"
#include "model/VirtualFolder.h"
#include "platform/files/Paths.h"
#include "platform/ui/Dialogs.h"
#include "plugins/extensions/ExtensionServices.h"
#include "plugins/extensions/ExtensionStrings.h"
#include "plugins/host/PlugInManager.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

using namespace extensions;

// The browser of the command that runs now; the services that need a window ask it.
IBrowser* g_serviceBrowser = nullptr;

CDataManagerContext* ServiceContext()
{
    return g_serviceBrowser ? g_serviceBrowser->GetDataContext() : nullptr;
}

DecodeStyle CommandStyle()
{
    DecodeStyle style;
    style.screenGamma = DisplayGamma(g_serviceBrowser);
    return style;
}

const char* PathOf(const CxFileRecord* file)
{
    return file ? file->path : nullptr;
}

// ---- The sixteen services ----------------------------------------------------------------

int32_t CxImageInfoOfPath(const char* path, CxImageInfo* info)
{
    return ImageInfoOfPath(path, info, kCommandCodes);
}

int32_t CxPageInfoOfPath(const char* path, int32_t page, CxPageInfo* info)
{
    return PageInfoOfPath(path, page, info, kCommandCodes);
}

int32_t CxDecodeOfPath(const char* path, CxDecodeRequest* request)
{
    return DecodeOfPath(path, request, kCommandCodes, CommandStyle());
}

int32_t CxDecodeEntryOfPath(const char* path, CxDecodeRequest* request)
{
    return DecodeEntryOfPath(ServiceContext(), path, request, kCommandCodes, CommandStyle());
}

int32_t CxGetPropertyOfPath(const char* path, int32_t, CxFieldRequest* request)
{
    return GetPropertyOfPath(ServiceContext(), path, request);
}

int32_t CxSetPropertyOfPath(const char* path, int32_t, const CxFieldRequest* request)
{
    return SetPropertyOfPath(ServiceContext(), path, request);
}

int32_t CxImageInfoOfRecord(const CxFileRecord* file, CxImageInfo* info)
{
    return CxImageInfoOfPath(PathOf(file), info);
}

int32_t CxPageInfoOfRecord(const CxFileRecord* file, int32_t page, CxPageInfo* info)
{
    return CxPageInfoOfPath(PathOf(file), page, info);
}

int32_t CxDecodeEntryOfRecord(const CxFileRecord* file, CxDecodeRequest* request)
{
    return CxDecodeEntryOfPath(PathOf(file), request);
}

int32_t CxDecodeOfRecord(const CxFileRecord* file, CxDecodeRequest* request)
{
    return CxDecodeOfPath(PathOf(file), request);
}

int32_t CxGetPropertyOfRecord(const CxFileRecord* file, int32_t reserved, CxFieldRequest* request)
{
    return CxGetPropertyOfPath(PathOf(file), reserved, request);
}

int32_t CxChooseItems(CxChooseRequest* request)
{
    return ChooseItems(g_serviceBrowser, request);
}

// ---- Invoking ------------------------------------------------------------------------------

// The file records of one command and the path copies they point at.
struct FileRecords {
    std::vector<CxFileRecord> records;
    std::vector<std::string> paths;
};

DWORD EntryFlags(CDirEntry& entry)
{
    DWORD flags = 0;
    if (entry.IsFile())
        flags |= LVX_CX_ENTRY_FILE;
    if (entry.IsImage())
        flags |= LVX_CX_ENTRY_PICTURE;
    if (entry.IsContainer())
        flags |= LVX_CX_ENTRY_FOLDER;
    if (entry.IsVolumeRoot())
        flags |= LVX_CX_ENTRY_ROOT;
    if (entry.IsReadOnly())
        flags |= LVX_CX_ENTRY_READ_ONLY;
    return flags;
}

// Keeps the remembered browser for the length of one command.
class ServiceBrowserScope {
public:
    explicit ServiceBrowserScope(IBrowser* browser) : previous_(g_serviceBrowser) { g_serviceBrowser = browser; }
    ~ServiceBrowserScope() { g_serviceBrowser = previous_; }
    ServiceBrowserScope(const ServiceBrowserScope&) = delete;
    ServiceBrowserScope& operator=(const ServiceBrowserScope&) = delete;

private:
    IBrowser* previous_;
};

void ShowCommandError(HWND owner, CX_PlugIn* plugIn, LONG code)
{
    char text[256] = {};
    PlugInManager::GetCommandErrorText(PlugInStringModule(), plugIn, code, text, sizeof(text));
    MessageBoxResCaption(ExtensionStringModule(), owner, text, IDS_COMMAND_FAILED, MB_OK);
}

} // namespace

// ---- Known plug-ins, enable conditions -------------------------------------------------------

const std::vector<KnownCommandPlugIn>& KnownCommandPlugIns()
{
    static const std::vector<KnownCommandPlugIn> table = {
        {"CX_Packer.zpm", 1, 0, 2070},      {"CX_Quarry.zpm", 2, 0, 2073},  {"CX_Postbox.zpm", 0, 0, 2071},
        {"CX_WebPage.zpm", 1, 0, 2069},     {"CX_Orvendi.zpm", 1, 0, 2072}, {"CX_OrvendiMobile.zpm", 1, 0, 2066},
        {"CX_Pelagrin.zpm", 1, 0, 2074},    {"CX_Settop.zpm", 0, 0, 2397},
    };
    return table;
}

CommandSelection CommandSelectionOf(const CSelectionProperties& summary, std::vector<DWORD> imageTypes)
{
    CommandSelection selection;
    selection.count = summary.itemCount;
    selection.someFile = summary.someIsFile != 0;
    selection.someNotPlainPicture = summary.itemCount > 0 && !summary.everyIsPlainPicture;
    selection.someFolder = summary.someIsContainer != 0;
    selection.someRoot = summary.someIsVolumeRoot != 0;
    selection.someReadOnly = summary.someIsReadOnly != 0;
    selection.someRealItem = summary.someIsFileSystemItem != 0;
    selection.someNotEncodable = summary.someCannotBeWritten != 0;
    selection.imageTypes = std::move(imageTypes);
    return selection;
}

bool IsCommandEnabled(const CxpCommandRecord& record, const CommandSelection& s)
{
    const DWORD e = record.enable;
    bool enabled = s.count > 0 || (e & LVX_CXP_WITHOUT_SELECTION);
    if ((e & LVX_CXP_NOT_ONE) && s.count == 1)
        enabled = false;
    if ((e & LVX_CXP_NOT_MANY) && s.count > 1)
        enabled = false;
    if ((e & LVX_CXP_NO_FILES) && s.someFile)
        enabled = false;
    if ((e & LVX_CXP_PLAIN_PICTURES_ONLY) && s.someNotPlainPicture)
        enabled = false;
    if ((e & LVX_CXP_NO_FOLDERS) && s.someFolder)
        enabled = false;
    if ((e & LVX_CXP_NO_ROOTS) && s.someRoot)
        enabled = false;
    if ((e & LVX_CXP_NO_READ_ONLY) && s.someReadOnly)
        enabled = false;
    if ((e & LVX_CXP_REAL_ITEMS) && s.count > 0 && !s.someRealItem)
        enabled = false;
    if (e & LVX_CXP_LISTED_TYPES_ONLY) {
        for (DWORD type : s.imageTypes) {
            bool listed = false;
            for (int i = 0; i < 16 && record.imageTypes[i] && !listed; ++i)
                listed = record.imageTypes[i] == type;
            if (!listed)
                enabled = false;
        }
    }
    if ((e & LVX_CXP_ENCODABLE_ONLY) && s.someNotEncodable)
        enabled = false;
    return enabled;
}

// ---- The table -------------------------------------------------------------------------------

CommandExtensionTable::CommandExtensionTable(PlugInManager& manager) : manager_(manager)
{
    HoldServiceManager(&manager);
}

CommandExtensionTable::~CommandExtensionTable()
{
    ReleaseServiceManager(&manager_);
}

void CommandExtensionTable::Build()
{
    SetServiceManager(&manager_);
    entries_.clear();
    Table<CX_PlugIn> plugIns;
    manager_.GetCommandPlugIns(plugIns);
    for (std::int32_t p = 0; p < plugIns.GetCount(); ++p) {
        CX_PlugIn* plugIn = plugIns[p];
        if (!plugIn->IsEnabled())
            continue;
        const std::string fileName = plugIn->GetFileName();
        const UINT fixedId = GetFixedId(fileName.c_str());
        int count = 0;
        const CxpCommandRecord* commands = plugIn->GetCommands(&count);
        for (int c = 0; c < count; ++c) {
            auto entry = std::make_unique<CCmdExtInfo>();
            entry->plugIn = plugIn;
            entry->commandIndex = c;
            entry->known = fixedId != 0 ? 1 : 0;
            entry->commandId = static_cast<WORD>(fixedId ? fixedId : kFirstCommandExtensionId + entries_.size());
            entry->iconIndex = static_cast<int>(commands[c].iconIndex);
            entry->placement = PlacementOfFlags(commands[c].placement);
            entry->table_ = this;
            entries_.push_back(std::move(entry));
        }
    }
}

void CommandExtensionTable::SetMenuSlots(int first, int second, int third)
{
    menuSlots_[0] = first;
    menuSlots_[1] = second;
    menuSlots_[2] = third;
}

CCmdExtInfo* CommandExtensionTable::GetAt(int index) const
{
    return index >= 0 && index < GetCount() ? entries_[index].get() : nullptr;
}

CCmdExtInfo* CommandExtensionTable::FindById(UINT commandId) const
{
    for (const auto& entry : entries_)
        if (entry->commandId == commandId)
            return entry.get();
    return nullptr;
}

const CxpCommandRecord* CommandExtensionTable::GetCommandRecord(UINT commandId) const
{
    CCmdExtInfo* entry = FindById(commandId);
    if (!entry)
        return nullptr;
    int count = 0;
    const CxpCommandRecord* commands = entry->plugIn->GetCommands(&count);
    return entry->commandIndex < count ? &commands[entry->commandIndex] : nullptr;
}

std::string CommandExtensionTable::GetMenuText(const CCmdExtInfo& entry) const
{
    int count = 0;
    const CxpCommandRecord* commands = entry.plugIn->GetCommands(&count);
    return entry.commandIndex < count ? std::string(commands[entry.commandIndex].menuText) : std::string();
}

QIcon CommandExtensionTable::GetIcon(const CCmdExtInfo&, bool) const
{
    return QIcon::fromTheme(QStringLiteral("system-run"));
}

int CommandExtensionTable::CountUnknown() const
{
    int count = 0;
    for (const auto& entry : entries_)
        count += entry->known ? 0 : 1;
    return count;
}

bool CommandExtensionTable::HasCommand(const char* fileName, int commandIndex) const
{
    if (!fileName)
        return false;
    for (const auto& entry : entries_)
        if (entry->commandIndex == commandIndex && strcasecmp(entry->plugIn->GetFileName().c_str(), fileName) == 0)
            return true;
    return false;
}

std::vector<KnownCommandPlugIn> CommandExtensionTable::MissingKnownRows() const
{
    std::vector<KnownCommandPlugIn> missing;
    for (const KnownCommandPlugIn& row : KnownCommandPlugIns())
        if (!HasCommand(row.fileName, row.commandIndex))
            missing.push_back(row);
    return missing;
}

bool CommandExtensionTable::IsFixedId(UINT commandId)
{
    for (const KnownCommandPlugIn& row : KnownCommandPlugIns())
        if (row.commandId == commandId)
            return true;
    return false;
}

UINT CommandExtensionTable::GetFixedId(const char* fileName)
{
    if (!fileName)
        return 0;
    const std::string name(files::FileName(fileName));
    for (const KnownCommandPlugIn& row : KnownCommandPlugIns())
        if (strcasecmp(row.fileName, name.c_str()) == 0)
            return row.commandId;
    return 0;
}

int CommandExtensionTable::RunCommand(HWND owner, const CDirRefTable& entries, UINT commandId, IBrowser* browser)
{
    CCmdExtInfo* entry = FindById(commandId);
    return entry ? entry->Invoke(owner, entries, browser) : 0;
}

int CommandExtensionTable::RunByFileName(HWND owner, const CDirRefTable& entries, const char* fileName,
                                         IBrowser* browser)
{
    if (!fileName)
        return 0;
    for (const auto& entry : entries_)
        if (strcasecmp(entry->plugIn->GetFileName().c_str(), fileName) == 0)
            return entry->Invoke(owner, entries, browser);
    return 0;
}

IBrowser* CommandExtensionTable::GetServiceBrowser() const
{
    return g_serviceBrowser;
}

// ---- Running a command -------------------------------------------------------------------

int CCmdExtInfo::Invoke(HWND owner, const CDirRefTable& entries, IBrowser* browser)
{
    ProgressDialog progress;
    progress.Create(ExtensionStringModule(), owner, 100, 0, true);
    progress.SetMessageRes(IDS_TRANSFERRING_FILES);
    struct CloseAtEnd {
        ProgressDialog& dialog;
        ~CloseAtEnd() { dialog.Close(); }
    } closeAtEnd{progress};

    const int count = entries.GetCount();
    const bool asTheyAre = plugIn->TakesShortcutsAsTheyAre();
    FileRecords files;
    files.records.resize(static_cast<std::size_t>(count));
    files.paths.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        CDirEntry* entry = entries[i].GetOrNull();
        if (!entry)
            return 0;
        progress.SetDetail(entry->GetPath().c_str());
        progress.SetSubRange(i * 100, (i + 1) * 100, count * 100);
        if (table_ && table_->progressObserver_)
            table_->progressObserver_(progress, i);
        if (!progress.PumpMessages() || progress.IsCancelled())
            return 0;
        // Members of archives are copied out to temporary files here.
        if (!entry->GetDisplayName(files.paths[i], asTheyAre ? 0 : 2, 0, 0) || files.paths[i].empty())
            return 0;
        DWORD imageType = 0;
        entry->GetImageType(&imageType, kLoadCatalogueThenSource);
        files.records[i].flags = EntryFlags(*entry);
        files.records[i].imageType = imageType;
    }
    for (int i = 0; i < count; ++i)
        files.records[i].path = files.paths[i].c_str();
    progress.Hide();

    CxInvokeContext context{};
    context.magic = LVX_CX_INVOKE_MAGIC;
    context.commandIndex = commandIndex;
    context.fileCount = count;
    context.files = count > 0 ? files.records.data() : nullptr;
    context.owner = WidgetFromHandle(owner);
    context.services = CommandServices();
    ServiceBrowserScope remembered(browser);

    plugIn->AddUse();
    if (!plugIn->IsLoaded() && plugIn->Load() != PlugIn::kLoaded) {
        if (plugIn->ReleaseUse() == 0)
            plugIn->Unload();
        return 0;
    }
    int32_t value = 0;
    const LONG result = plugIn->InvokeCommand(&context, &value);
    if (plugIn->ReleaseUse() == 0)
        plugIn->Unload();
    if (result == 0)
        return value & 3;
    if (result != LVX_CXP_DISABLED)
        ShowCommandError(owner, plugIn, result);
    return 0;
}

CxServices CommandServices()
{
    CxServices services{};
    services.imageInfoOfRecord = &CxImageInfoOfRecord;
    services.pageInfoOfRecord = &CxPageInfoOfRecord;
    services.decodeEntryOfRecord = &CxDecodeEntryOfRecord;
    services.decodeOfRecord = &CxDecodeOfRecord;
    services.getPropertyOfRecord = &CxGetPropertyOfRecord;
    services.imageInfoOfPath = &CxImageInfoOfPath;
    services.pageInfoOfPath = &CxPageInfoOfPath;
    services.decodeEntryOfPath = &CxDecodeEntryOfPath;
    services.decodeOfPath = &CxDecodeOfPath;
    services.encodeBitmap = &EncodeBitmap;
    services.getDefaultEncodeParams = &GetDefaultEncodeParams;
    services.showEncodeParamsDialog = &ShowEncodeParamsDialog;
    services.listEncoderFormats = &ListEncoderFormats;
    services.getPropertyOfPath = &CxGetPropertyOfPath;
    services.chooseItems = &CxChooseItems;
    services.setPropertyOfPath = &CxSetPropertyOfPath;
    return services;
}

#include "plugins/host/PlugInManager.h"

#include "core/PathUtils.h"
#include "platform/base/Debug.h"
#include "platform/files/Paths.h"
#include "platform/modules/Module.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <strings.h>

namespace {

constexpr DWORD kFamilyFlags[PlugInManager::kFamilyCount] = {LVX_FAMILY_ARCHIVE, LVX_FAMILY_COMMAND, LVX_FAMILY_CAMERA,
                                                             LVX_FAMILY_DECODER, LVX_FAMILY_ENCODER, LVX_FAMILY_PANE};
constexpr const char* kCacheKeys[PlugInManager::kFamilyCount] = {"InfoCache\\AMP", "InfoCache\\CXP", "InfoCache\\DCP",
                                                                 "InfoCache\\IDP", "InfoCache\\IEP", "InfoCache\\PXP"};
constexpr std::size_t kMaxFolder = 260;

// The company name the handshake answers for: one per process, as there is one host.
std::mutex g_handshakeLock;
char g_handshakeCompany[36];

class Locked {
public:
    explicit Locked(SemaphoreLock& lock) : lock_(lock), held_(lock.Lock()) {}
    ~Locked()
    {
        if (held_)
            lock_.Unlock();
    }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
    bool IsHeld() const { return held_; }

private:
    SemaphoreLock& lock_;
    bool held_;
};

bool SortsBefore(PlugIn* a, PlugIn* b)
{
    if (a->GetOrder() != b->GetOrder())
        return a->GetOrder() < b->GetOrder();
    return strcasecmp(a->GetFileName().c_str(), b->GetFileName().c_str()) < 0;
}

std::string WithFinalSlash(std::string folder)
{
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

// A folder value that does not fit its 260-byte buffer counts as missing.
std::string ReadFolderValue(RegKey& key, const char* name)
{
    std::unique_ptr<char[]> text(key.ReadString(name));
    if (!text || !text[0] || std::strlen(text.get()) >= kMaxFolder)
        return {};
    return text.get();
}

bool SameFolder(const std::string& a, const std::string& b)
{
    char realA[PATH_MAX];
    char realB[PATH_MAX];
    if (realpath(a.c_str(), realA) && realpath(b.c_str(), realB))
        return std::strcmp(realA, realB) == 0;
    return WithFinalSlash(a) == WithFinalSlash(b);
}

} // namespace

uint32_t PlugInHandshakeAnswer(const char* challenge)
{
    std::lock_guard<std::mutex> guard(g_handshakeLock);
    return LvxHandshakeExpected(g_handshakeCompany, challenge);
}

PlugInManager::PlugInManager()
{
    for (auto& lock : locks_)
        lock = std::make_unique<SemaphoreLock>(1, 1);
}

PlugInManager::~PlugInManager()
{
    Shutdown();
}

bool PlugInManager::Init(const PlugInHostRecord& host)
{
    if (!host.companyName || !host.productName || std::strlen(host.companyName) >= sizeof(initRecord_.companyName) ||
        std::strlen(host.productName) >= sizeof(initRecord_.productName))
        return false;
    if (initialised_)
        return true;
    std::random_device device;
    std::mt19937 random(device());
    for (char& c : initRecord_.companyName)
        c = static_cast<char>(random());
    for (char& c : initRecord_.productName)
        c = static_cast<char>(random());
    initRecord_.reserved = 0;
    initRecord_.answer = &PlugInHandshakeAnswer;

    key_.OpenFourRoots(HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, kKey);
    for (int f = 0; f < kFamilyCount; ++f)
        cacheKeys_[f].OpenSubKey(key_, kCacheKeys[f]);
    BYTE handle = 1;
    DWORD size = 1;
    handleExceptions_ = key_.ReadBinary("HandleExceptions", &handle, &size) == ERROR_SUCCESS && size == 1 ? handle : 1;

    {
        std::lock_guard<std::mutex> guard(g_handshakeLock);
        std::memset(g_handshakeCompany, 0, sizeof(g_handshakeCompany));
        std::strcpy(g_handshakeCompany, host.companyName);
    }
    std::memcpy(initRecord_.companyName, host.companyName, std::strlen(host.companyName) + 1);
    std::memcpy(initRecord_.productName, host.productName, std::strlen(host.productName) + 1);
    initRecord_.flags = host.flag ? 1 : 0;
    instance_ = host.instance;
    quiet_ = host.quiet;
    productName_ = host.productName;
    ReadFolders();

    quarantine_.Load();
    std::string journalFolder =
        journalFolder_.empty() ? modules::CallJournal::DefaultFolder("plugin-calls") : journalFolder_;
    abandoned_ = modules::CallJournal::CollectAbandoned(journalFolder);
    journal_.Open(journalFolder);
    questions_.Open();
    initialised_ = true;
    return true;
}

void PlugInManager::ReadFolders()
{
    std::string programFolder = modules::ProgramFolder();
    std::string defaultFolder = WithFinalSlash(files::Join(programFolder, "PlugIns"));
    std::string privateFolder = ReadFolderValue(key_, "PIFolderV2");
    privateFolder_ = WithFinalSlash(privateFolder.empty() ? defaultFolder : privateFolder);

    std::string shared;
    RegKey user;
    if (user.OpenReadKey(HKEY_CURRENT_USER, kSharedKey) == ERROR_SUCCESS)
        shared = ReadFolderValue(user, "PIFolder");
    if (shared.empty()) {
        RegKey machine;
        if (machine.OpenReadKey(HKEY_LOCAL_MACHINE, kSharedKey) == ERROR_SUCCESS)
            shared = ReadFolderValue(machine, "PIFolder");
    }
    sharedFolder_ = shared.empty() ? privateFolder_ : WithFinalSlash(shared);
}

bool PlugInManager::BlameFile(PlugIn& plugIn, const std::string& file)
{
    if (IsUnattended())
        return quarantine_.AskAndAdd(&plugIn, file, true);
    PlugInQuarantine* quarantine = &quarantine_;
    PlugIn* blamed = &plugIn;
    return questions_.Ask([quarantine, blamed, file] { return quarantine->AskAndAdd(blamed, file, false); });
}

HINSTANCE PlugInManager::GetStringModule() const
{
    if (instance_ && FindResourceString(instance_, 6742))
        return instance_;
    return PlugInStringModule();
}

// ---- Environment of the media and vector decoders ----------------------------------------

int PlugInManager::ProbeQuickTime()
{
    RegKey key;
    if (key.OpenReadKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Apple Computer, Inc.\\QuickTime") != ERROR_SUCCESS)
        return 0;
    DWORD size = 0;
    std::unique_ptr<BYTE[]> value(key.ReadValueAlloc("Version", &size));
    // The major version is the fourth byte of the little-endian number.
    return value && size >= 4 && value[3] > 5 ? 1 : 0;
}

int PlugInManager::ProbeDirectX()
{
    RegKey key;
    if (key.OpenReadKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\DirectX") != ERROR_SUCCESS)
        return 0;
    DWORD size = 0;
    std::unique_ptr<char[]> value(key.ReadString("Version", &size));
    if (!value || size <= 4)
        return 0;
    char* end = nullptr;
    long major = std::strtol(value.get(), &end, 10);
    long minor = *end == '.' ? std::strtol(end + 1, nullptr, 10) : 0;
    return major > 3 && minor > 8 ? 1 : 0;
}

int PlugInManager::ProbeGhostscript()
{
    HKEY root = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\AFPL Ghostscript", KEY_READ, &root) != ERROR_SUCCESS)
        return 0;
    int result = 0;
    char name[256];
    for (DWORD index = 0;; ++index) {
        DWORD length = sizeof(name);
        if (RegEnumKeyEx(root, index, name, &length) != ERROR_SUCCESS)
            break;
        double version = std::strtod(name, nullptr);
        if (version < 7 || version >= 8.99)
            continue;
        HKEY sub = nullptr;
        result = RegOpenKeyEx(root, name, KEY_READ, &sub) == ERROR_SUCCESS ? 1 : 0;
        if (sub)
            RegCloseKey(sub);
        break;
    }
    RegCloseKey(root);
    return result;
}

// The media and vector decoders describe themselves by what is installed; their description
// is renewed when that changed since the last start.
bool PlugInManager::EnvironmentChanged(const std::string& fileName)
{
    struct Probe {
        const char* value;
        DWORD absent;
        int (*probe)();
    };
    static const Probe kMotion[] = {{"LAST-QT-STATE", 0xFFFFFFFFu, &ProbeQuickTime},
                                    {"LAST-DX-STATE", 0xFFFFFFFFu, &ProbeDirectX}};
    static const Probe kVector[] = {{"LAST-GS-STATE", 0, &ProbeGhostscript}};
    const Probe* probes = nullptr;
    std::size_t count = 0;
    if (strcasecmp(fileName.c_str(), "ID_MOTION.ZPM") == 0) {
        probes = kMotion;
        count = std::size(kMotion);
    } else if (strcasecmp(fileName.c_str(), "ID_Vector.ZPM") == 0) {
        probes = kVector;
        count = std::size(kVector);
    }
    RegKey machine;
    if (count > 0)
        machine.Open(HKEY_LOCAL_MACHINE, kKey);
    bool changed = false;
    for (std::size_t i = 0; i < count; ++i) {
        DWORD now = static_cast<DWORD>(probes[i].probe());
        if (machine.ReadDword(probes[i].value, probes[i].absent) != now) {
            machine.WriteDword(probes[i].value, now);
            changed = true;
        }
    }
    return changed;
}

// ---- Scanning -----------------------------------------------------------------------------

int PlugInManager::ScanFolders(int mask)
{
    std::int32_t before = all_.GetCount();
    ScanFolder(mask, privateFolder_);
    if (!SameFolder(privateFolder_, sharedFolder_))
        ScanFolder(mask, sharedFolder_);
    Renumber();
    BlameAbandonedCalls();
    return all_.GetCount() - before;
}

int PlugInManager::ScanFolder(int mask, const std::string& folder)
{
    std::vector<std::string> names;
    if (!initialised_ || files::ListFolder(folder, &names) != ERROR_SUCCESS)
        return 0;
    int added = 0;
    for (const std::string& name : names) {
        std::string path = files::Join(folder, name);
        if (!HasExtension(name.c_str(), "zpm") || files::IsFolder(path))
            continue;
        added += AddPlugInFile(mask, path);
    }
    return added;
}

PlugIn* PlugInManager::CreateWrapper(int family)
{
    switch (family) {
    case kDecoder:
        return new ID_PlugIn(*this);
    case kEncoder:
        return new IE_PlugIn(*this);
    case kArchive:
        return new AM_PlugIn(*this);
    case kCommand:
        return new CX_PlugIn(*this);
    case kPane:
        return new PX_PlugIn(*this);
    case kCamera:
        return new DC_PlugIn(*this);
    default:
        return nullptr;
    }
}

int PlugInManager::AddPlugInFile(int mask, const std::string& pathOrName)
{
    if (!initialised_ || shutDown_)
        return 0;
    std::string path = !pathOrName.empty() && pathOrName[0] == '/' && files::Exists(pathOrName)
                           ? pathOrName
                           : files::Join(privateFolder_, pathOrName);
    files::FileFacts facts;
    if (files::GetFileFacts(path, &facts, true) != ERROR_SUCCESS)
        facts = files::FileFacts{};

    bool changed = EnvironmentChanged(std::string(files::FileName(path)));
    PlugIn* made[kFamilyCount] = {};
    for (int f = 0; f < kFamilyCount; ++f) {
        if (!(static_cast<DWORD>(mask) & kFamilyFlags[f]) || !(made[f] = CreateWrapper(f)))
            continue;
        made[f]->SetModule(path, static_cast<DWORD>(facts.size & 0xFFFFFFFFu), facts.lastWrite);
        if (!changed && made[f]->ReadInfoCache(cacheKeys_[f]))
            continue;
        if (!quiet_)
            registering_.Show(productName_, path);
        int result = made[f]->Load();
        // Loading, initialisation or description failures write nothing: the module is
        // examined again at the next start.
        if (result == PlugIn::kLoaded || result == PlugIn::kNotOfFamily)
            made[f]->WriteInfoCache(cacheKeys_[f]);
    }
    int added = 0;
    for (int f = 0; f < kFamilyCount; ++f) {
        if (!made[f])
            continue;
        // Only a plug-in with a description is listed: the lookups and the settings pages read it.
        if (made[f]->IsDescribed() && made[f]->GetInfo()) {
            AddToTables(f, made[f]);
            made[f]->Unload();
            ++added;
        } else {
            delete made[f];
        }
    }
    return added;
}

void PlugInManager::AddToTables(int family, PlugIn* plugIn)
{
    {
        Locked all(*locks_[kFamilyCount]);
        all_.Add(plugIn);
    }
    Locked locked(*locks_[family]);
    Table<PlugIn>& table = tables_[family];
    table.SetOwnsItems(true);
    table.Add(plugIn);
    PlugIn** items = table.GetItems();
    for (std::int32_t i = table.GetCount() - 1; i > 0 && SortsBefore(items[i], items[i - 1]); --i)
        std::swap(items[i], items[i - 1]);
}

void PlugInManager::Renumber()
{
    for (int f = 0; f < kFamilyCount; ++f) {
        Locked locked(*locks_[f]);
        for (std::int32_t i = 0; i < tables_[f].GetCount(); ++i)
            tables_[f][i]->SetOrder(static_cast<WORD>(i));
    }
}

void PlugInManager::BlameAbandonedCalls()
{
    Table<PlugIn> all;
    GetAllSnapshot(all);
    for (auto entry = abandoned_.begin(); entry != abandoned_.end();) {
        bool found = false;
        for (std::int32_t i = 0; i < all.GetCount(); ++i) {
            if (all[i]->GetPath() != entry->subject)
                continue;
            found = true;
            std::string line =
                "PIM: " + all[i]->GetFileName() + " ended the last run inside a call on \"" + entry->object + "\"\n";
            OutputDebugString(line.c_str());
            all[i]->OnFaultWithFile(entry->object.c_str());
        }
        entry = found ? abandoned_.erase(entry) : entry + 1;
    }
}

int PlugInManager::LoadPlugInByName(const char* fileName)
{
    if (!fileName)
        return -1;
    Table<PlugIn> all;
    GetAllSnapshot(all);
    bool matched = false;
    for (std::int32_t i = 0; i < all.GetCount(); ++i) {
        if (strcasecmp(all[i]->GetFileName().c_str(), fileName) != 0)
            continue;
        matched = true;
        if (all[i]->Load() != PlugIn::kLoaded)
            return -1;
    }
    return matched ? 0 : -1;
}

void PlugInManager::WriteInfoCaches(int mask)
{
    for (int f = 0; f < kFamilyCount; ++f) {
        if (!(static_cast<DWORD>(mask) & kFamilyFlags[f]))
            continue;
        Table<PlugIn> snapshot;
        GetFamilySnapshot(static_cast<FamilyIndex>(f), snapshot);
        for (std::int32_t i = 0; i < snapshot.GetCount(); ++i)
            snapshot[i]->WriteInfoCache(cacheKeys_[f]);
    }
}

void PlugInManager::SortTables()
{
    for (int f : {kArchive, kCamera, kDecoder, kEncoder}) {
        Locked locked(*locks_[f]);
        PlugIn** items = tables_[f].GetItems();
        std::stable_sort(items, items + tables_[f].GetCount(), SortsBefore);
    }
}

void PlugInManager::SetPrivateFolder(const std::string& folder)
{
    privateFolder_ = WithFinalSlash(folder);
    key_.WriteString("PIFolderV2", folder.c_str());
}

// ---- Snapshots ----------------------------------------------------------------------------

void PlugInManager::GetFamilySnapshot(FamilyIndex family, Table<PlugIn>& out)
{
    out.RemoveAll();
    if (family < 0 || family >= kFamilyCount)
        return;
    Locked locked(*locks_[family]);
    for (std::int32_t i = 0; i < tables_[family].GetCount(); ++i)
        out.Add(tables_[family][i]);
}

void PlugInManager::GetAllSnapshot(Table<PlugIn>& out)
{
    out.RemoveAll();
    Locked locked(*locks_[kFamilyCount]);
    for (std::int32_t i = 0; i < all_.GetCount(); ++i)
        out.Add(all_[i]);
}

void PlugInManager::GetDecoders(Table<ID_PlugIn>& out)
{
    out.RemoveAll();
    Locked locked(*locks_[kDecoder]);
    for (std::int32_t i = 0; i < tables_[kDecoder].GetCount(); ++i)
        out.Add(static_cast<ID_PlugIn*>(tables_[kDecoder][i]));
}

void PlugInManager::GetArchivePlugIns(Table<AM_PlugIn>& out)
{
    out.RemoveAll();
    Locked locked(*locks_[kArchive]);
    for (std::int32_t i = 0; i < tables_[kArchive].GetCount(); ++i)
        out.Add(static_cast<AM_PlugIn*>(tables_[kArchive][i]));
}

void PlugInManager::GetCommandPlugIns(Table<CX_PlugIn>& out)
{
    out.RemoveAll();
    Locked locked(*locks_[kCommand]);
    for (std::int32_t i = 0; i < tables_[kCommand].GetCount(); ++i)
        out.Add(static_cast<CX_PlugIn*>(tables_[kCommand][i]));
}

void PlugInManager::GetPanePlugIns(Table<PX_PlugIn>& out)
{
    out.RemoveAll();
    Locked locked(*locks_[kPane]);
    for (std::int32_t i = 0; i < tables_[kPane].GetCount(); ++i)
        out.Add(static_cast<PX_PlugIn*>(tables_[kPane][i]));
}

AM_PlugIn* PlugInManager::FindArchiveManager(const AmpOpenRecord* record)
{
    if (!record || !record->path)
        return nullptr;
    const std::string extension = GetFileExtension(record->path);
    Table<AM_PlugIn> archives;
    GetArchivePlugIns(archives);
    for (std::int32_t i = 0; i < archives.GetCount(); ++i) {
        AM_PlugIn* plugIn = archives[i];
        if (!plugIn->IsDescribed() || !plugIn->IsEnabled())
            continue;
        if (!extension.empty()) {
            if (plugIn->ListsExtension(extension.c_str()))
                return plugIn->IsLoaded() || plugIn->Load() == PlugIn::kLoaded ? plugIn : nullptr;
            continue;
        }
        // Asked without prompting: a probe never shows a password dialog.
        AmpOpenRecord probe = *record;
        probe.password = nullptr;
        LvxArchiveHandle handle = nullptr;
        if (plugIn->OpenArchive(&probe, &handle) == 0) {
            AmpCloseRecord close{};
            plugIn->CloseArchive(handle, &close);
            return plugIn;
        }
    }
    return nullptr;
}

int PlugInManager::IsArchiveExtension(const char* extension)
{
    if (!extension || !*extension)
        return 0;
    Table<AM_PlugIn> archives;
    GetArchivePlugIns(archives);
    for (std::int32_t i = 0; i < archives.GetCount(); ++i)
        if (archives[i]->IsDescribed() && archives[i]->IsEnabled() && archives[i]->ListsExtension(extension))
            return 1;
    return 0;
}

int PlugInManager::IsArchiveFile(const char* path)
{
    const std::string extension = GetFileExtension(path);
    return extension.empty() ? 0 : IsArchiveExtension(extension.c_str());
}

void PlugInManager::GetCameraPlugIns(Table<DC_PlugIn>& out)
{
    out.RemoveAll();
    Locked locked(*locks_[kCamera]);
    for (std::int32_t i = 0; i < tables_[kCamera].GetCount(); ++i)
        out.Add(static_cast<DC_PlugIn*>(tables_[kCamera][i]));
}

DC_PlugIn* PlugInManager::FindCameraPlugIn(const char* modelName, int* deviceIndex)
{
    if (!modelName)
        return nullptr;
    Table<DC_PlugIn> cameras;
    GetCameraPlugIns(cameras);
    for (std::int32_t i = 0; i < cameras.GetCount(); ++i) {
        if (!cameras[i]->IsDescribed() || !cameras[i]->IsEnabled())
            continue;
        const int index = cameras[i]->FindDevice(modelName);
        if (index >= 0) {
            if (deviceIndex)
                *deviceIndex = index;
            return cameras[i];
        }
    }
    return nullptr;
}

void PlugInManager::GetEncoders(Table<IE_PlugIn>& out)
{
    out.RemoveAll();
    Locked locked(*locks_[kEncoder]);
    for (std::int32_t i = 0; i < tables_[kEncoder].GetCount(); ++i)
        out.Add(static_cast<IE_PlugIn*>(tables_[kEncoder][i]));
}

// ---- Shut-down ----------------------------------------------------------------------------

void PlugInManager::Shutdown()
{
    if (shutDown_)
        return;
    shutDown_ = true;
    // Questions still queued would reach wrappers that are about to go.
    questions_.Close();
    registering_.Destroy();
    // The wrappers go first: unloading calls the plug-ins' Free, which the journal and the
    // quarantine still serve.
    {
        Locked all(*locks_[kFamilyCount]);
        all_.RemoveAll();
    }
    for (int f = 0; f < kFamilyCount; ++f) {
        Locked locked(*locks_[f]);
        tables_[f].RemoveAll();
        tables_[f].SetOwnsItems(true);
    }
    for (RegKey& key : cacheKeys_)
        key.Close();
    key_.Close();
    quarantine_.Close();
    journal_.Close();
    abandoned_.clear();
}

// ---- Error texts --------------------------------------------------------------------------

namespace {

struct CodeText {
    LONG code;
    UINT id;
};

constexpr CodeText kDecoderTexts[] = {{0, 6742},   {-1, 6743},  {-2, 6744}, {-3, 6745}, {-4, 6746},
                                      {-5, 6747},  {-6, 6748},  {-7, 6749}, {-8, 6750}, {-9, 6751},
                                      {-10, 6752}, {-11, 6757}, {-13, 6743}};
constexpr CodeText kEncoderTexts[] = {{0, 6742},   {-1, 6743},  {-2, 6744}, {-3, 6745}, {-4, 6746},
                                      {-5, 6761},  {-6, 6750},  {-7, 6757}, {-8, 6762}, {-9, 6763},
                                      {-10, 6748}, {-11, 6764}, {-13, 6765}};
constexpr CodeText kArchiveTexts[] = {{0, 6742},   {-1, 6748},  {-2, 6749}, {-3, 6747}, {-4, 6754},
                                      {-5, 6745},  {-6, 6755},  {-7, 6746}, {-8, 6756}, {-9, 6757},
                                      {-10, 6743}, {-11, 6758}, {-13, 6743}};
constexpr CodeText kCommandTexts[] = {{0, 6742},  {-1, 6743}, {-2, 6744}, {-3, 6745},
                                      {-4, 6746}, {-5, 6759}, {-6, 6757}};
constexpr UINT kOtherText = 6743;

template <std::size_t N>
LONG ErrorText(const CodeText (&table)[N], LONG failure, bool askPlugIn, HINSTANCE instance, PlugIn* plugIn, LONG code,
               char* text, int size)
{
    if (!text || size <= 0)
        return failure;
    if (askPlugIn && code < -999 && plugIn) {
        text[0] = '\0';
        if (plugIn->GetError(code, text, size) == 0) {
            text[size - 1] = '\0';
            return 0;
        }
    }
    UINT id = kOtherText;
    for (const CodeText& entry : table)
        if (entry.code == code)
            id = entry.id;
    if (instance && LoadString(instance, id, text, size) > 0)
        return 0;
    return LoadString(PlugInStringModule(), id, text, size) > 0 ? 0 : failure;
}

} // namespace

LONG PlugInManager::GetDecoderErrorText(HINSTANCE instance, PlugIn* plugIn, LONG code, char* text, int size)
{
    return ErrorText(kDecoderTexts, -1, true, instance, plugIn, code, text, size);
}

LONG PlugInManager::GetEncoderErrorText(HINSTANCE instance, PlugIn* plugIn, LONG code, char* text, int size)
{
    return ErrorText(kEncoderTexts, -1, true, instance, plugIn, code, text, size);
}

LONG PlugInManager::GetArchiveErrorText(HINSTANCE instance, PlugIn* plugIn, LONG code, char* text, int size)
{
    return ErrorText(kArchiveTexts, -10, true, instance, plugIn, code, text, size);
}

LONG PlugInManager::GetCommandErrorText(HINSTANCE instance, PlugIn* plugIn, LONG code, char* text, int size)
{
    return ErrorText(kCommandTexts, -3, false, instance, plugIn, code, text, size);
}

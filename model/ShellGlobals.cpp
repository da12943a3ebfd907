#include "model/ShellGlobals.h"

#include "core/PathUtils.h"
#include "platform/settings/Registry.h"
#include "platform/shell/Shell.h"

#include <array>

namespace {

struct SpecialFolderRecord {
    ItemIDListHolder idList;
    std::string addressBarName;
    std::string parsingName;
};

struct ShellGlobals {
    std::array<SpecialFolderRecord, 4> folders;
    std::shared_ptr<ExtensionTable> extensions;
};

std::mutex g_globalsLock;
std::shared_ptr<const ShellGlobals>& Globals()
{
    static auto* globals = new std::shared_ptr<const ShellGlobals>;
    return *globals;
}

std::shared_ptr<const ShellGlobals> Snapshot()
{
    std::lock_guard<std::mutex> guard(g_globalsLock);
    return Globals();
}

void FillRecord(SpecialFolderRecord& record, LPITEMIDLIST list)
{
    record.idList.Set(list, false);
    shell::ShellFolder desktop;
    record.addressBarName = desktop.DisplayNameOf(list, shell::SHGDN_NORMAL);
    record.parsingName = ItemIDListPathOrName(list);
}

bool ShowExtensionsSetting()
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Qor Systems\\Lumvex\\70", KEY_READ, &key) != ERROR_SUCCESS)
        return true;
    DWORD type = 0, value = 0, size = sizeof value;
    const bool hide =
        RegQueryValueEx(key, "HideFileExt", &type, reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS &&
        type == REG_DWORD && value != 0;
    RegCloseKey(key);
    return !hide;
}

bool EqualsIgnoringCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
        if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

} // namespace

void InitShellGlobals()
{
    auto globals = std::make_shared<ShellGlobals>();
    auto& folders = globals->folders;
    FillRecord(folders[static_cast<int>(SpecialShellFolder::Desktop)], shell::AllocItemIdList(2));
    FillRecord(folders[static_cast<int>(SpecialShellFolder::MyComputer)],
               shell::ItemIdListFromRecord({shell::ShellRoot::Computer, ""}));
    FillRecord(folders[static_cast<int>(SpecialShellFolder::Network)],
               shell::ItemIdListFromRecord({shell::ShellRoot::Network, ""}));
    // The documents folder need not exist yet; its list is its path's all the same.
    FillRecord(folders[static_cast<int>(SpecialShellFolder::MyDocuments)],
               shell::ItemIdListFromPath(shell::GetSpecialFolder(shell::SpecialFolder::Documents)));
    globals->extensions = std::make_shared<ExtensionTable>(ShowExtensionsSetting());
    std::lock_guard<std::mutex> guard(g_globalsLock);
    Globals() = std::move(globals);
}

void ReleaseShellGlobals()
{
    std::shared_ptr<const ShellGlobals> old;
    std::lock_guard<std::mutex> guard(g_globalsLock);
    old.swap(Globals());
}

bool GetSpecialFolderIDList(SpecialShellFolder which, ItemIDListHolder& out)
{
    std::shared_ptr<const ShellGlobals> globals = Snapshot();
    out.Clear();
    if (!globals)
        return false;
    out.Set(CopyItemIDList(globals->folders[static_cast<int>(which)].idList.Get()), false);
    return out.IsValid();
}

bool IsSpecialFolderIDList(SpecialShellFolder which, LPCITEMIDLIST list)
{
    std::shared_ptr<const ShellGlobals> globals = Snapshot();
    return globals && IsSameItemIDList(globals->folders[static_cast<int>(which)].idList.Get(), list);
}

void GetSpecialFolderNames(SpecialShellFolder which, std::string* addressBarName, std::string* parsingName)
{
    std::shared_ptr<const ShellGlobals> globals = Snapshot();
    const SpecialFolderRecord* record = globals ? &globals->folders[static_cast<int>(which)] : nullptr;
    if (addressBarName)
        *addressBarName = record ? record->addressBarName : std::string();
    if (parsingName)
        *parsingName = record ? record->parsingName : std::string();
}

bool MapSpecialFolderName(const std::string& name, std::string* parsingName, ItemIDListHolder* idList)
{
    std::shared_ptr<const ShellGlobals> globals = Snapshot();
    if (!globals)
        return false;
    for (const SpecialFolderRecord& record : globals->folders) {
        if (!EqualsIgnoringCase(record.addressBarName, name))
            continue;
        if (parsingName)
            *parsingName = record.parsingName;
        if (idList)
            idList->Set(CopyItemIDList(record.idList.Get()), false);
        return true;
    }
    return false;
}

bool IsPathAtOrBelow(const std::string& path, const std::string& folder)
{
    if (folder.empty() || path.compare(0, folder.size(), folder) != 0)
        return false;
    return path.size() == folder.size() || folder.back() == '/' || path[folder.size()] == '/';
}

// ---- Extensions

ExtensionTable::ExtensionTable(bool showExtensions) : showExtensions_(showExtensions) {}

ExtensionTable::~ExtensionTable()
{
    for (Ext* head : buckets_) {
        while (head) {
            Ext* next = head->next;
            delete head;
            head = next;
        }
    }
}

std::shared_ptr<ExtensionTable> ExtensionTable::Get()
{
    static auto* showing = new std::shared_ptr<ExtensionTable>(std::make_shared<ExtensionTable>(true));
    std::shared_ptr<const ShellGlobals> globals = Snapshot();
    return globals ? globals->extensions : *showing;
}

unsigned ExtensionTable::Bucket(const std::string& text)
{
    std::uint32_t h = 0;
    for (char c : text)
        h = h * 256u + static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(c)) * 33);
    return h % kBuckets;
}

bool ExtensionTable::IsExtensionHidden(const std::string& path)
{
    if (showExtensions_)
        return false;
    std::lock_guard<std::mutex> guard(lock_);
    if (HasExtension(path.c_str(), "exe") || HasExtension(path.c_str(), "dll"))
        return false;
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos || dot + 1 == path.size())
        return false;
    const std::string key = path.substr(dot + 1);
    Ext*& head = buckets_[Bucket(key)];
    for (Ext* at = head; at; at = at->next)
        if (EqualsIgnoringCase(at->text, key))
            return at->registered != 0;
    head = new Ext{key, shell::IsKnownExtension(key) ? 1 : 0, head};
    return head->registered != 0;
}

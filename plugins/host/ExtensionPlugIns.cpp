#include "plugins/host/ExtensionPlugIns.h"

#include <cstring>
#include <iterator>

namespace {

constexpr const char* kCommandExports[] = {"CXP_Init",          "CXP_Free", "CXP_GetPlugInInfo",
                                           "CXP_ShowPlugInDialog", "CXP_InvokeCommand", "CXP_Help",
                                           "CXP_ErrorHandler"};
static_assert(std::size(kCommandExports) == CX_PlugIn::kExportCount);

constexpr const char* kPaneExports[] = {"PXP_Init",
                                        "PXP_Free",
                                        "PXP_GetPlugInInfo",
                                        "PXP_StartPane",
                                        "PXP_PreTranslateMessage",
                                        "PXP_ShowPlugInDialog",
                                        "PXP_Help",
                                        "PXP_ErrorHandler"};
static_assert(std::size(kPaneExports) == PX_PlugIn::kExportCount);

constexpr std::uint64_t ExtensionBit(int index)
{
    return std::uint64_t{1} << index;
}

// ---- Command descriptions ------------------------------------------------------------------

struct CommandDescription : PlugIn::Description {
    std::vector<CxpCommandRecord> commands;

    void Link()
    {
        info.formatCount = static_cast<std::uint32_t>(commands.size());
        info.formats = commands.empty() ? nullptr : commands.data();
    }
};

// The host's copy of a command record: the short form keeps its first 236 bytes only, the
// rest (its placement included) reads as zero; every text ends within its field.
CxpCommandRecord CopyCommand(const void* record, std::size_t size)
{
    CxpCommandRecord copy{};
    std::memcpy(&copy, record, size);
    copy.name[sizeof(copy.name) - 1] = '\0';
    copy.menuText[sizeof(copy.menuText) - 1] = '\0';
    copy.description[sizeof(copy.description) - 1] = '\0';
    copy.category[sizeof(copy.category) - 1] = '\0';
    return copy;
}

std::size_t CommandSize(std::uint32_t flags)
{
    return (flags & LVX_CXP_LONG_FORM) ? sizeof(CxpCommandRecord) : LVX_CXP_SHORT_RECORD_SIZE;
}

// ---- Pane descriptions -----------------------------------------------------------------------

struct PaneDescription : PlugIn::Description {
    PxpInfoRecord paneInfo{};
    // Each record whole, as long as its own length says; the pointers point into them.
    std::vector<std::vector<std::uint8_t>> records;
    std::vector<const PxpPaneRecord*> pointers;

    void Link()
    {
        pointers.clear();
        for (const auto& record : records)
            pointers.push_back(reinterpret_cast<const PxpPaneRecord*>(record.data()));
        paneInfo.size = sizeof(PxpInfoRecord);
        paneInfo.paneCount = static_cast<std::uint32_t>(records.size());
        paneInfo.panes = pointers.empty() ? nullptr : pointers.data();
        // The shared head that the settings list and the lookups read.
        info.version = paneInfo.version;
        std::memcpy(info.description, paneInfo.description, sizeof(info.description));
        info.iconIndex = paneInfo.iconIndex;
        info.formatCount = paneInfo.paneCount;
        info.formats = nullptr;
    }

    // A copy of a record of that length; false when the length is out of bounds.
    bool Add(const void* record, std::uint32_t length)
    {
        if (length < LVX_PXP_MIN_PANE_RECORD || length > PX_PlugIn::kMaxPaneRecord)
            return false;
        std::vector<std::uint8_t> copy(length);
        std::memcpy(copy.data(), record, length);
        auto* pane = reinterpret_cast<PxpPaneRecord*>(copy.data());
        pane->length = length;
        pane->menuText[sizeof(pane->menuText) - 1] = '\0';
        records.push_back(std::move(copy));
        return true;
    }
};

} // namespace

const PlugInFamily kCommandFamily = {LVX_FAMILY_COMMAND,
                                     "CXP",
                                     CX_PlugIn::kDisabled,
                                     CX_PlugIn::kMissing,
                                     kCommandExports,
                                     CX_PlugIn::kExportCount,
                                     ExtensionBit(CX_PlugIn::kInit) | ExtensionBit(CX_PlugIn::kGetPlugInInfo) |
                                         ExtensionBit(CX_PlugIn::kInvokeCommand),
                                     CX_PlugIn::kInit,
                                     CX_PlugIn::kFree,
                                     CX_PlugIn::kGetPlugInInfo,
                                     CX_PlugIn::kShowPlugInDialog,
                                     -1,
                                     CX_PlugIn::kHelp,
                                     CX_PlugIn::kErrorHandler};

const PlugInFamily kPaneFamily = {LVX_FAMILY_PANE,
                                  "PXP",
                                  PX_PlugIn::kDisabled,
                                  PX_PlugIn::kMissing,
                                  kPaneExports,
                                  PX_PlugIn::kExportCount,
                                  ExtensionBit(PX_PlugIn::kInit) | ExtensionBit(PX_PlugIn::kGetPlugInInfo) |
                                      ExtensionBit(PX_PlugIn::kStartPane),
                                  PX_PlugIn::kInit,
                                  PX_PlugIn::kFree,
                                  PX_PlugIn::kGetPlugInInfo,
                                  PX_PlugIn::kShowPlugInDialog,
                                  -1,
                                  PX_PlugIn::kHelp,
                                  PX_PlugIn::kErrorHandler};

int PlacementOfFlags(std::uint32_t flags)
{
    if (flags == 0 || (flags & LVX_CXP_PLACE_FIRST_ANY) || (flags & LVX_CXP_PLACE_FIRST_STRONG))
        return 1;
    if (flags & LVX_CXP_PLACE_SECOND)
        return 2;
    if (flags & LVX_CXP_PLACE_FIRST)
        return 1;
    return 0;
}

// ---- CX_PlugIn -------------------------------------------------------------------------------

LONG CX_PlugIn::InvokeCommand(const CxInvokeContext* context, int32_t* result)
{
    return Call<CxpInvokeCommandFn>(kInvokeCommand, Blame::None, nullptr, context, result);
}

const CxpCommandRecord* CX_PlugIn::GetCommands(int* count) const
{
    const auto* description = static_cast<const CommandDescription*>(GetDescription());
    *count = description ? static_cast<int>(description->commands.size()) : 0;
    return description && !description->commands.empty() ? description->commands.data() : nullptr;
}

int CX_PlugIn::GetCommandCount() const
{
    int count = 0;
    GetCommands(&count);
    return count;
}

bool CX_PlugIn::TakesShortcutsAsTheyAre() const
{
    int count = 0;
    const CxpCommandRecord* commands = GetCommands(&count);
    return count > 0 && (commands[0].flags & LVX_CXP_SHORTCUTS_AS_THEY_ARE) != 0;
}

std::unique_ptr<PlugIn::Description> CX_PlugIn::CopyInfo(const PlugInInfoRecord& info)
{
    // The count is unsigned here: a negative one reads as far beyond the bound.
    if (info.formatCount > kMaxCommands || (info.formatCount > 0 && !info.formats))
        return nullptr;
    auto copy = std::make_unique<CommandDescription>();
    copy->info = info;
    CopyText(copy->info.description, info.description, sizeof(info.description));
    // An array of records; of a short-form one only its first 236 bytes are read, so the last
    // record of an older plug-in may end there.
    const auto* bytes = static_cast<const std::uint8_t*>(info.formats);
    for (std::uint32_t i = 0; i < info.formatCount; ++i, bytes += sizeof(CxpCommandRecord)) {
        std::uint32_t flags = 0;
        std::memcpy(&flags, bytes, sizeof(flags));
        copy->commands.push_back(CopyCommand(bytes, CommandSize(flags)));
    }
    copy->Link();
    return copy;
}

void CX_PlugIn::WriteCacheBody(CacheWriter& writer) const
{
    const auto* description = static_cast<const CommandDescription*>(GetDescription());
    WriteInfoHead(writer, description->info);
    for (const CxpCommandRecord& command : description->commands) {
        writer.Begin();
        writer.PutBytes(&command, sizeof(command));
    }
}

std::unique_ptr<PlugIn::Description> CX_PlugIn::ReadCacheBody(CacheReader& reader) const
{
    auto copy = std::make_unique<CommandDescription>();
    if (!ReadInfoHead(reader, &copy->info) || copy->info.formatCount > kMaxCommands)
        return nullptr;
    for (std::uint32_t i = 0; i < copy->info.formatCount; ++i) {
        if (!reader.NextChunk())
            return nullptr;
        CxpCommandRecord record{};
        reader.GetBytes(&record, sizeof(record));
        copy->commands.push_back(CopyCommand(&record, CommandSize(record.flags)));
    }
    copy->Link();
    return copy;
}

// ---- PX_PlugIn -------------------------------------------------------------------------------

LONG PX_PlugIn::StartPane(PxpStartRecord* record)
{
    return Call<PxpStartPaneFn>(kStartPane, Blame::None, nullptr, record);
}

LONG PX_PlugIn::PreTranslateMessage(LvxWindow pane, const LvxMessage* message)
{
    return Call<PxpPreTranslateMessageFn>(kPreTranslateMessage, Blame::None, nullptr, pane, message);
}

const PxpInfoRecord* PX_PlugIn::GetPaneInfo() const
{
    const auto* description = static_cast<const PaneDescription*>(GetDescription());
    return description ? &description->paneInfo : nullptr;
}

int PX_PlugIn::GetPaneCount() const
{
    const PxpInfoRecord* info = GetPaneInfo();
    return info ? static_cast<int>(info->paneCount) : 0;
}

const PxpPaneRecord* PX_PlugIn::GetPane(int index) const
{
    const PxpInfoRecord* info = GetPaneInfo();
    if (!info || index < 0 || static_cast<std::uint32_t>(index) >= info->paneCount)
        return nullptr;
    return info->panes[index];
}

std::unique_ptr<PlugIn::Description> PX_PlugIn::CopyInfo(const PlugInInfoRecord& head)
{
    // The pane family answers its own record; only its version sits where the shared one's does.
    const auto& info = reinterpret_cast<const PxpInfoRecord&>(head);
    if (info.paneCount > kMaxPanes || (info.paneCount > 0 && !info.panes))
        return nullptr;
    auto copy = std::make_unique<PaneDescription>();
    copy->paneInfo.version = info.version;
    copy->paneInfo.reserved = info.reserved;
    CopyText(copy->paneInfo.description, info.description, sizeof(info.description));
    copy->paneInfo.iconIndex = info.iconIndex;
    for (std::uint32_t i = 0; i < info.paneCount; ++i) {
        const PxpPaneRecord* pane = info.panes[i];
        // The length is checked before anything past it is read.
        if (!pane || !copy->Add(pane, pane->length))
            return nullptr;
    }
    copy->Link();
    return copy;
}

void PX_PlugIn::WriteCacheBody(CacheWriter& writer) const
{
    const auto* description = static_cast<const PaneDescription*>(GetDescription());
    // The record's first 60 bytes as the plug-in gave them, without the pointer.
    const PxpInfoRecord& info = description->paneInfo;
    writer.Begin();
    writer.PutU32(64);
    writer.PutU32(info.version);
    writer.PutU32(info.reserved);
    writer.PutBytes(info.description, sizeof(info.description));
    writer.PutU32(info.iconIndex);
    writer.PutU32(info.paneCount);
    for (const auto& record : description->records) {
        writer.Begin();
        writer.PutBytes(record.data(), record.size());
    }
}

std::unique_ptr<PlugIn::Description> PX_PlugIn::ReadCacheBody(CacheReader& reader) const
{
    auto copy = std::make_unique<PaneDescription>();
    if (!reader.NextChunk())
        return nullptr;
    reader.GetU32();
    copy->paneInfo.version = reader.GetU32();
    copy->paneInfo.reserved = reader.GetU32();
    reader.GetBytes(copy->paneInfo.description, sizeof(copy->paneInfo.description));
    copy->paneInfo.description[sizeof(copy->paneInfo.description) - 1] = '\0';
    copy->paneInfo.iconIndex = reader.GetU32();
    std::uint32_t count = reader.GetU32();
    if (count > kMaxPanes)
        return nullptr;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!reader.NextChunk())
            return nullptr;
        std::uint32_t length = reader.GetU32();
        if (length < LVX_PXP_MIN_PANE_RECORD || length > kMaxPaneRecord)
            return nullptr;
        std::vector<std::uint8_t> record(length);
        std::memcpy(record.data(), &length, sizeof(length));
        reader.GetBytes(record.data() + sizeof(length), length - sizeof(length));
        if (!copy->Add(record.data(), length))
            return nullptr;
    }
    copy->Link();
    return copy;
}

#include "plugins/host/PlugIn.h"

#include "platform/base/Debug.h"
#include "platform/files/Paths.h"
#include "platform/modules/Module.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Window.h"
#include "plugins/host/PlugInManager.h"

#include <QWidget>

#include <cstdio>
#include <cstring>

namespace {

class SectionScope {
public:
    explicit SectionScope(CriticalSection& section) : section_(section) { section_.Enter(); }
    ~SectionScope() { section_.Leave(); }
    SectionScope(const SectionScope&) = delete;
    SectionScope& operator=(const SectionScope&) = delete;

private:
    CriticalSection& section_;
};

void DebugLine(const char* format, const std::string& name)
{
    char line[1024];
    std::snprintf(line, sizeof(line), format, name.c_str());
    OutputDebugString(line);
}

// The standard decoder never troubles the user with a dialog.
constexpr const char* kStandardDecoder = "IDE_QORStd.zpm";
constexpr UINT kFaultTextId = 6753;

} // namespace

PlugIn::PlugIn(PlugInManager& manager, const PlugInFamily& family)
    : manager_(manager), family_(family), entries_(new std::atomic<void*>[family.exportCount]())
{
    for (int i = 0; i < family_.exportCount; ++i)
        entries_[i].store(nullptr);
}

PlugIn::~PlugIn()
{
    Unload();
    FreeInfo();
    FreeRetiredModules();
}

void PlugIn::SetModule(const std::string& path, DWORD size, FILETIME lastWrite)
{
    SectionScope scope(lock_);
    path_ = path;
    size_ = size;
    time_ = lastWrite;
}

std::string PlugIn::GetFileName() const
{
    return std::string(files::FileName(path_));
}

std::string PlugIn::GetFolder() const
{
    return files::ParentPath(path_);
}

void PlugIn::SetEnabled(bool enabled)
{
    SectionScope scope(lock_);
    if (enabled)
        flags_.fetch_or(kEnabled);
    else
        flags_.fetch_and(static_cast<WORD>(~kEnabled));
}

bool PlugIn::HasRequiredExports() const
{
    for (int i = 0; i < family_.exportCount; ++i)
        if ((family_.requiredMask >> i & 1) && !entries_[i].load())
            return false;
    return true;
}

void PlugIn::ClearEntryPoints()
{
    for (int i = 0; i < family_.exportCount; ++i)
        entries_[i].store(nullptr);
}

bool PlugIn::BindEntryPoints()
{
    for (int i = 0; i < family_.exportCount; ++i)
        entries_[i].store(modules::FindExport(module_, family_.exports[i]));
    return HasRequiredExports();
}

void PlugIn::DropModule()
{
    ClearEntryPoints();
    modules::FreeModule(module_);
    module_ = nullptr;
}

int PlugIn::Load()
{
    SectionScope scope(lock_);
    if (!module_) {
        DebugLine("PIM: Loading %s\n", GetFileName());
        module_ = modules::LoadModule(path_);
        if (!module_) {
            DebugLine("PIM: LoadLibrary failed on %s\n", GetFileName());
            return kCannotLoad;
        }
    }
    if (!HasRequiredExports()) {
        if (!BindEntryPoints()) {
            DropModule();
            return kNotOfFamily;
        }
        if (CallBound<LvxInitFn>(family_.init, Blame::None, nullptr, manager_.GetInitRecord()) != 0) {
            DropModule();
            return kInitRefused;
        }
        WORD set = kDescribed;
        if (family_.showPlugInDialog >= 0 && entries_[family_.showPlugInDialog].load())
            set |= kHasDialog;
        if (family_.help >= 0 && entries_[family_.help].load())
            set |= kHasHelp;
        flags_.fetch_or(set);
        description_.reset();
    } else if (description_) {
        loaded_.store(1);
        return kLoaded;
    }
    const PlugInInfoRecord* info = nullptr;
    LONG result = CallBound<LvxGetPlugInInfoFn>(family_.getPlugInInfo, Blame::None, nullptr, &info);
    // A plug-in built against another interface lays its records out differently: none of
    // them can be read.
    std::unique_ptr<Description> copy;
    if (result == 0 && info && info->version == LVX_PLUGIN_INTERFACE_VERSION)
        copy = CopyInfo(*info);
    if (!copy) {
        DropModule();
        return kNoDescription;
    }
    description_ = std::move(copy);
    loaded_.store(1);
    return kLoaded;
}

void PlugIn::Unload()
{
    SectionScope scope(lock_);
    // A disabled plug-in (after a fault) is never called again, not even to free itself.
    if (module_ && IsLoaded() && IsEnabled() && family_.free >= 0)
        CallBound<LvxFreeFn>(family_.free, Blame::None, nullptr);
    loaded_.store(0);
    ClearEntryPoints();
    if (module_) {
        DebugLine("PIM: Unloading %s\n", GetFileName());
        // A call on another thread may still run inside the module (the fault reaction and the
        // settings unload while decoders work): its code stays mapped until that call returns.
        if (callsInFlight_.load() > 0) {
            retired_.push_back(module_);
            retiredModules_.fetch_add(1);
        } else {
            modules::FreeModule(module_);
        }
        module_ = nullptr;
    }
}

void PlugIn::FreeRetiredModules()
{
    SectionScope scope(lock_);
    if (callsInFlight_.load() > 0)
        return;
    for (void* module : retired_)
        modules::FreeModule(module);
    retired_.clear();
    retiredModules_.store(0);
}

LONG PlugIn::ShowPlugInDialog(LvxWindow parent)
{
    if (family_.showPlugInDialog < 0)
        return family_.missingCode;
    if (!entries_[family_.showPlugInDialog].load())
        Load();
    return Call<LvxShowPlugInDialogFn>(family_.showPlugInDialog, Blame::None, nullptr, parent);
}

// Found by name by the plug-ins' help (LVX_HELP_FAILURE_BOX); the programs export it
// (cmake/WindowSystemExports.list). User-interface thread, as the help call is.
extern "C" void LvxShowHelpFailure(LvxWindow parent, const char* caption, const char* text)
{
    MessageBox(WindowHandle(static_cast<QWidget*>(parent)), text, caption, MB_OK);
}

LONG PlugIn::Help(LvxWindow parent, int32_t type, int32_t reserved)
{
    if (family_.help < 0)
        return family_.missingCode;
    if (!entries_[family_.help].load())
        Load();
    return Call<LvxHelpFn>(family_.help, Blame::None, nullptr, parent, type, reserved);
}

LONG PlugIn::GetError(LONG code, char* text, int32_t size)
{
    return Call<LvxGetErrorFn>(family_.getError, Blame::None, nullptr, code, text, size);
}

void PlugIn::FreeInfo()
{
    SectionScope scope(lock_);
    description_.reset();
}

// ---- Calls and faults ---------------------------------------------------------------------

bool PlugIn::CatchesFaults() const
{
    return manager_.HandlesExceptions();
}

int PlugIn::Journal(Blame blame, const void* subject)
{
    modules::CallJournal& journal = manager_.GetJournal();
    if (!journal.IsOpen())
        return -1;
    std::string file;
    if (blame == Blame::File && subject)
        file = static_cast<const char*>(subject);
    else if (blame == Blame::Handle)
        file = manager_.GetQuarantine().PathOfHandle(const_cast<void*>(subject));
    return journal.Enter(path_, file);
}

void PlugIn::LeaveJournal(int slot)
{
    manager_.GetJournal().Leave(slot);
}

void PlugIn::OnFaultWithFile(const char* file)
{
    OnFault(file ? file : "");
}

void PlugIn::OnFaultWithHandle(LvxImageHandle image)
{
    OnFault(manager_.GetQuarantine().PathOfHandle(image));
}

// The fault flags from the plug-in's error handler; 1 without one; -1 when the handler
// faulted too.
int PlugIn::AskErrorHandler()
{
    void* entry = family_.errorHandler >= 0 ? entries_[family_.errorHandler].load() : nullptr;
    if (!entry)
        return LVX_FAULT_TELL_USER;
    struct Frame {
        LvxErrorHandlerFn fn;
        int32_t quiet;
        int32_t flags;
    } frame{reinterpret_cast<LvxErrorHandlerFn>(entry), manager_.IsQuiet() ? 1 : 0, 0};
    auto thunk = [](void* context) {
        auto* f = static_cast<Frame*>(context);
        try {
            f->flags = f->fn(&f->quiet);
        } catch (...) {
            f->flags = -1;
        }
    };
    if (!modules::RunGuarded(thunk, &frame))
        return -1;
    return frame.flags < 0 ? -1 : frame.flags;
}

void PlugIn::OnFault(const std::string& file)
{
    // A fault met by the reaction itself (in the plug-in's Free while it is put aside) never
    // starts a second reaction on this thread; faults on other threads have their own.
    thread_local const PlugIn* reacting = nullptr;
    if (reacting == this)
        return;
    struct Reacting {
        explicit Reacting(const PlugIn* plugIn) { reacting = plugIn; }
        ~Reacting() { reacting = nullptr; }
    } scope(this);

    int flags = 0;
    {
        SectionScope locked(lock_);
        if (!IsEnabled())
            return;
        flags = AskErrorHandler();
    }
    // A plug-in whose own error handler faults is beyond asking: it is told about and put
    // aside for the rest of the run, whatever else happens.
    bool handlerFaulted = flags < 0;
    if (handlerFaulted)
        flags = LVX_FAULT_TELL_USER | LVX_FAULT_DISABLE_FOR_RUN;
    // The user is asked, and told, holding none of the host's locks: a user-interface thread
    // answering in a nested message loop may need them.
    if (!file.empty() && manager_.BlameFile(*this, file))
        flags = handlerFaulted ? LVX_FAULT_DISABLE_FOR_RUN : 0;
    if (flags & LVX_FAULT_TELL_USER)
        TellUserOfFault();
    bool makePermanent = false;
    {
        SectionScope locked(lock_);
        if (flags & (LVX_FAULT_DISABLE_FOR_RUN | LVX_FAULT_DISABLE_FOR_EVER)) {
            flags_.fetch_and(static_cast<WORD>(~kEnabled));
            Unload();
        }
        makePermanent = (flags & LVX_FAULT_DISABLE_FOR_EVER) != 0;
    }
    // Outside the wrapper's lock: writing every family's caches takes the tables' locks and
    // other wrappers' locks, which a fault on another thread may hold while waiting for ours.
    if (makePermanent)
        manager_.WriteInfoCaches(-1);
}

// The fault dialog, or a line on the debugger output where no dialog may be shown.
void PlugIn::TellUserOfFault()
{
    std::string name = GetFileName();
    auto line = [this, name] {
        // The format is our own string table's, with its two %s for product and module.
        const char* format = FindResourceString(manager_.GetStringModule(), kFaultTextId);
        char text[1024];
        std::snprintf(text, sizeof(text), format ? format : "%s:  %s\n", manager_.GetProductName().c_str(),
                      name.c_str());
        OutputDebugString(text);
    };
    if (manager_.IsQuiet() || manager_.IsUnattended() || manager_.FaultDialogsSuppressed() ||
        name == kStandardDecoder) {
        line();
        return;
    }
    // The dialog is built on the user-interface thread; this thread waits for the answer
    // holding none of the host's locks (its answer disables and unloads the plug-in there).
    manager_.AskUser([this, line] {
        if (!manager_.ShowFaultDialog(*this))
            line();
        return true;
    });
}

// ---- Info cache --------------------------------------------------------------------------

bool PlugIn::WriteInfoCache(RegKey& cache)
{
    SectionScope scope(lock_);
    CacheWriter writer;
    writer.Begin();
    writer.PutU16(GetOrder());
    writer.PutU16(GetFlags());
    writer.PutU32(size_);
    writer.PutU32(time_.dwLowDateTime);
    writer.PutU32(time_.dwHighDateTime);
    writer.PutU16(kCacheVersion);
    if (IsDescribed() && description_)
        WriteCacheBody(writer);
    const std::vector<BYTE>& bytes = writer.GetBytes();
    if (!writer.IsValid())
        return false;
    return cache.WriteBinary(path_.c_str(), bytes.data(), static_cast<DWORD>(bytes.size())) == ERROR_SUCCESS;
}

bool PlugIn::ReadInfoCache(RegKey& cache)
{
    SectionScope scope(lock_);
    DWORD size = 0;
    std::unique_ptr<BYTE[]> value(cache.ReadValueAlloc(path_.c_str(), &size));
    if (!value)
        return false;
    CacheReader reader(value.get(), size);
    if (!reader.NextChunk())
        return false;
    WORD order = reader.GetU16();
    WORD flags = reader.GetU16();
    DWORD fileSize = reader.GetU32();
    FILETIME time{};
    time.dwLowDateTime = reader.GetU32();
    time.dwHighDateTime = reader.GetU32();
    WORD version = reader.GetU16();
    // The user's order survives an update of the module.
    SetOrder(order);
    if (fileSize != size_ || time.dwLowDateTime != time_.dwLowDateTime || time.dwHighDateTime != time_.dwHighDateTime ||
        version < kCacheVersion)
        return false;
    description_.reset();
    flags_.store(flags);
    if (!(flags & kDescribed))
        return true;
    description_ = ReadCacheBody(reader);
    return description_ != nullptr;
}

void PlugIn::WriteInfoHead(CacheWriter& writer, const PlugInInfoRecord& info)
{
    writer.Begin();
    writer.PutU32(info.reserved);
    writer.PutU32(info.version);
    writer.PutBytes(info.description, sizeof(info.description));
    writer.PutU32(info.iconIndex);
    writer.PutU32(info.formatCount);
}

bool PlugIn::ReadInfoHead(CacheReader& reader, PlugInInfoRecord* info)
{
    if (!reader.NextChunk())
        return false;
    info->reserved = reader.GetU32();
    info->version = reader.GetU32();
    reader.GetBytes(info->description, sizeof(info->description));
    info->description[sizeof(info->description) - 1] = '\0';
    info->iconIndex = reader.GetU32();
    info->formatCount = reader.GetU32();
    info->formats = nullptr;
    return true;
}

void PlugIn::CopyText(char* to, const char* from, std::size_t size)
{
    std::memcpy(to, from, size);
    to[size - 1] = '\0';
}

namespace {

// Copies text into a buffer of size bytes, cut on a character boundary.
void CopyCut(char* buffer, int size, const std::string& text)
{
    if (!buffer || size <= 0)
        return;
    std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

} // namespace

void PlugIn::GetListText(PlugInListText& request)
{
    SectionScope scope(lock_);
    switch (request.column) {
    case 0:
        CopyCut(request.text, request.size, GetFileName());
        break;
    case 2:
        CopyCut(request.text, request.size, description_ ? description_->info.description : "");
        break;
    case 4:
        CopyCut(request.text, request.size, GetFolder());
        break;
    default:
        break;
    }
}

void PlugIn::AppendListNames(PlugInListText& request, const std::vector<std::string>& names)
{
    if (!request.text || request.size <= 0)
        return;
    std::string text;
    for (const std::string& name : names) {
        std::size_t extra = name.size() + (text.empty() ? 0 : 1);
        if (text.size() + extra + 1 > static_cast<std::size_t>(request.size))
            continue;
        if (!text.empty())
            text += ' ';
        text += name;
    }
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    CopyCut(request.text, request.size, text);
}

// ---- Chunks -------------------------------------------------------------------------------

void PlugIn::CacheWriter::Close()
{
    if (chunkStart_ == SIZE_MAX)
        return;
    std::size_t length = bytes_.size() - chunkStart_ - 2;
    if (length > 0xFFFF)
        valid_ = false;
    bytes_[chunkStart_] = static_cast<BYTE>(length & 0xFF);
    bytes_[chunkStart_ + 1] = static_cast<BYTE>((length >> 8) & 0xFF);
    chunkStart_ = SIZE_MAX;
}

void PlugIn::CacheWriter::Begin()
{
    Close();
    chunkStart_ = bytes_.size();
    bytes_.push_back(0);
    bytes_.push_back(0);
}

void PlugIn::CacheWriter::PutU16(WORD value)
{
    bytes_.push_back(static_cast<BYTE>(value & 0xFF));
    bytes_.push_back(static_cast<BYTE>(value >> 8));
}

void PlugIn::CacheWriter::PutU32(DWORD value)
{
    for (int i = 0; i < 4; ++i)
        bytes_.push_back(static_cast<BYTE>(value >> (8 * i)));
}

void PlugIn::CacheWriter::PutBytes(const void* data, std::size_t size)
{
    const BYTE* bytes = static_cast<const BYTE*>(data);
    bytes_.insert(bytes_.end(), bytes, bytes + size);
}

void PlugIn::CacheWriter::PutText(const char* text)
{
    PutBytes(text, std::strlen(text) + 1);
}

const std::vector<BYTE>& PlugIn::CacheWriter::GetBytes()
{
    Close();
    return bytes_;
}

bool PlugIn::CacheReader::NextChunk()
{
    if (next_ > size_ || size_ - next_ < 2)
        return false;
    std::size_t length = data_[next_] | (static_cast<std::size_t>(data_[next_ + 1]) << 8);
    std::size_t start = next_ + 2;
    if (length > size_ - start)
        return false;
    cursor_ = start;
    chunkEnd_ = start + length;
    next_ = chunkEnd_;
    return true;
}

void PlugIn::CacheReader::GetBytes(void* out, std::size_t size)
{
    BYTE* bytes = static_cast<BYTE*>(out);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = cursor_ < chunkEnd_ ? data_[cursor_++] : 0;
}

WORD PlugIn::CacheReader::GetU16()
{
    BYTE b[2];
    GetBytes(b, 2);
    return static_cast<WORD>(b[0] | (b[1] << 8));
}

DWORD PlugIn::CacheReader::GetU32()
{
    BYTE b[4];
    GetBytes(b, 4);
    return static_cast<DWORD>(b[0]) | (static_cast<DWORD>(b[1]) << 8) | (static_cast<DWORD>(b[2]) << 16) |
           (static_cast<DWORD>(b[3]) << 24);
}

std::string PlugIn::CacheReader::GetText()
{
    std::string text;
    while (cursor_ < chunkEnd_) {
        char c = static_cast<char>(data_[cursor_++]);
        if (c == '\0')
            break;
        text += c;
    }
    return text;
}

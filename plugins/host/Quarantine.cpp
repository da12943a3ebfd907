#include "plugins/host/Quarantine.h"

#include "core/RegKey.h"
#include "platform/files/Paths.h"
#include "platform/ui/Dialogs.h"
#include "plugins/host/PlugInManager.h"

#include <QApplication>
#include <QThread>

#include <algorithm>
#include <cstring>

// ---- HandleMap -----------------------------------------------------------------------------

HandleMap::HandleMap(std::size_t wantedSize)
{
    constexpr std::size_t last = std::size(kLadder) - 1;
    while (ladderIndex_ < last && kLadder[ladderIndex_] < wantedSize)
        ++ladderIndex_;
    bucketCount_ = kLadder[ladderIndex_];
    buckets_ = new Node*[bucketCount_]();
}

HandleMap::~HandleMap()
{
    for (std::size_t i = 0; i < bucketCount_; ++i) {
        for (Node* node = buckets_[i]; node;) {
            Node* next = node->next;
            delete node;
            node = next;
        }
    }
    delete[] buckets_;
}

bool HandleMap::Insert(std::uintptr_t key, void* value)
{
    for (Node* node = buckets_[BucketOf(key)]; node; node = node->next)
        if (node->key == key)
            return false;
    if (count_ > bucketCount_ * 9 / 10)
        Grow();
    std::size_t bucket = BucketOf(key);
    buckets_[bucket] = new Node{key, value, buckets_[bucket]};
    ++count_;
    return true;
}

void* HandleMap::Find(std::uintptr_t key) const
{
    for (Node* node = buckets_[BucketOf(key)]; node; node = node->next)
        if (node->key == key)
            return node->value;
    return nullptr;
}

void* HandleMap::Remove(std::uintptr_t key)
{
    for (Node** link = &buckets_[BucketOf(key)]; *link; link = &(*link)->next) {
        Node* node = *link;
        if (node->key == key) {
            void* value = node->value;
            *link = node->next;
            delete node;
            --count_;
            return value;
        }
    }
    return nullptr;
}

void HandleMap::ForEach(const std::function<void(std::uintptr_t, void*)>& visit) const
{
    for (std::size_t i = 0; i < bucketCount_; ++i)
        for (Node* node = buckets_[i]; node; node = node->next)
            visit(node->key, node->value);
}

void HandleMap::Grow()
{
    if (ladderIndex_ + 1 >= std::size(kLadder))
        return;
    std::size_t oldCount = bucketCount_;
    Node** old = buckets_;
    bucketCount_ = kLadder[++ladderIndex_];
    buckets_ = new Node*[bucketCount_]();
    for (std::size_t i = 0; i < oldCount; ++i) {
        for (Node* node = old[i]; node;) {
            Node* next = node->next;
            std::size_t bucket = BucketOf(node->key);
            node->next = buckets_[bucket];
            buckets_[bucket] = node;
            node = next;
        }
    }
    delete[] old;
}

// ---- PlugInQuarantine ----------------------------------------------------------------------

namespace {

constexpr UINT kPutAsideTextId = 6771;

class QuarantineSectionScope {
public:
    explicit QuarantineSectionScope(CriticalSection& section) : section_(section) { section_.Enter(); }
    ~QuarantineSectionScope() { section_.Leave(); }
    QuarantineSectionScope(const QuarantineSectionScope&) = delete;
    QuarantineSectionScope& operator=(const QuarantineSectionScope&) = delete;

private:
    CriticalSection& section_;
};

// A message box is a window: it is built on the user-interface thread only, and never in a
// process without an application object.
bool AskWithMessageBox(const char* fileName)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!qobject_cast<QApplication*>(app) || QThread::currentThread() != app->thread())
        return false;
    std::string text = std::string("The file ") + fileName +
                       " is corrupt and causing plug-in errors. Should this file be added to the quarantine?";
    return MessageBox(nullptr, text.c_str(), "Unrecoverable Plug-in Error", MB_YESNO | MB_ICONHAND) == IDYES;
}

} // namespace

std::string PutAsideText()
{
    char text[512] = {};
    return LoadString(PlugInStringModule(), kPutAsideTextId, text, sizeof(text)) > 0 ? text : "";
}

PlugInQuarantine::PlugInQuarantine() : ask_(&AskWithMessageBox) {}

PlugInQuarantine::~PlugInQuarantine()
{
    Close();
}

void PlugInQuarantine::Load()
{
    QuarantineSectionScope scope(lock_);
    RegKey key;
    key.Open(HKEY_CURRENT_USER, kKey);
    enabled_ = key.ReadDword("enable", 1);
    ReadList();
}

// With the lock held.
void PlugInQuarantine::ReadList()
{
    RegKey key;
    key.Open(HKEY_CURRENT_USER, kKey);
    StringTable list;
    key.ReadMultiString("quarantinedfiles", list);
    files_.clear();
    for (std::int32_t i = 0; i < list.GetCount(); ++i)
        files_.emplace_back(list[i]);
}

bool PlugInQuarantine::IsFilePath(const IdpOpenRecord* source)
{
    return source && source->name && source->name[0] == '/';
}

bool PlugInQuarantine::IsQuarantined(const IdpOpenRecord* source)
{
    QuarantineSectionScope scope(lock_);
    if (closed_ || !enabled_ || !IsFilePath(source))
        return false;
    return std::find(files_.begin(), files_.end(), source->name) != files_.end();
}

bool PlugInQuarantine::IsPutAside(const std::string& path)
{
    QuarantineSectionScope scope(lock_);
    return !closed_ && enabled_ && std::find(files_.begin(), files_.end(), path) != files_.end();
}

void PlugInQuarantine::ForgetDecodedFile(LvxImageHandle handle)
{
    QuarantineSectionScope scope(lock_);
    const char* path = static_cast<const char*>(handles_.Find(reinterpret_cast<std::uintptr_t>(handle)));
    if (closed_ || !path || std::find(files_.begin(), files_.end(), path) == files_.end())
        return;
    // Read afresh, so that what other processes added stays.
    ReadList();
    files_.erase(std::remove(files_.begin(), files_.end(), std::string(path)), files_.end());
    RegKey key;
    key.Open(HKEY_CURRENT_USER, kKey);
    WriteList(key);
}

// With the lock held.
void PlugInQuarantine::WriteList(RegKey& key)
{
    std::string block;
    for (const std::string& file : files_) {
        block += file;
        block += '\0';
    }
    block += '\0';
    key.WriteValue("quarantinedfiles", block.data(), static_cast<DWORD>(block.size()), REG_MULTI_SZ);
}

void PlugInQuarantine::RememberHandle(LvxImageHandle handle, const IdpOpenRecord* source)
{
    QuarantineSectionScope scope(lock_);
    if (closed_ || !handle || !IsFilePath(source))
        return;
    auto key = reinterpret_cast<std::uintptr_t>(handle);
    if (handles_.Find(key))
        return;
    handles_.Insert(key, NewStringCopy(source->name));
}

void PlugInQuarantine::ForgetHandle(LvxImageHandle handle)
{
    QuarantineSectionScope scope(lock_);
    delete[] static_cast<char*>(handles_.Remove(reinterpret_cast<std::uintptr_t>(handle)));
}

std::string PlugInQuarantine::PathOfHandle(LvxImageHandle handle)
{
    QuarantineSectionScope scope(lock_);
    const char* path = static_cast<const char*>(handles_.Find(reinterpret_cast<std::uintptr_t>(handle)));
    return path ? path : "";
}

bool PlugInQuarantine::AskAndAdd(PlugIn*, const std::string& path, bool addWithoutAsking)
{
    AskHook ask;
    {
        QuarantineSectionScope scope(lock_);
        if (closed_ || !enabled_ || path.empty())
            return false;
        ask = ask_;
    }
    // Asked without the lock: every open on every thread looks at the list while the user
    // thinks.
    if (!addWithoutAsking && !(ask && ask(std::string(files::FileName(path)).c_str())))
        return false;
    QuarantineSectionScope scope(lock_);
    if (closed_)
        return false;
    ReadList();
    if (std::find(files_.begin(), files_.end(), path) == files_.end())
        files_.push_back(path);
    RegKey key;
    key.Open(HKEY_CURRENT_USER, kKey);
    WriteList(key);
    return true;
}

bool PlugInQuarantine::AskAndAddForHandle(PlugIn* plugIn, LvxImageHandle handle, bool addWithoutAsking)
{
    std::string path = PathOfHandle(handle);
    return !path.empty() && AskAndAdd(plugIn, path, addWithoutAsking);
}

void PlugInQuarantine::Close()
{
    QuarantineSectionScope scope(lock_);
    if (closed_)
        return;
    closed_ = true;
    handles_.ForEach([](std::uintptr_t, void* value) { delete[] static_cast<char*>(value); });
    std::vector<std::uintptr_t> keys;
    handles_.ForEach([&](std::uintptr_t key, void*) { keys.push_back(key); });
    for (std::uintptr_t key : keys)
        handles_.Remove(key);
}

void PlugInQuarantine::Reload()
{
    QuarantineSectionScope scope(lock_);
    ReadList();
}

void PlugInQuarantine::RemoveFile(const std::string& path)
{
    QuarantineSectionScope scope(lock_);
    files_.erase(std::remove(files_.begin(), files_.end(), path), files_.end());
}

void PlugInQuarantine::Store(bool enabled)
{
    QuarantineSectionScope scope(lock_);
    enabled_ = enabled ? 1 : 0;
    RegKey key;
    key.Open(HKEY_CURRENT_USER, kKey);
    WriteList(key);
    key.WriteDword("enable", enabled_);
}

bool PlugInQuarantine::IsEnabled()
{
    QuarantineSectionScope scope(lock_);
    return enabled_ != 0;
}

std::vector<std::string> PlugInQuarantine::GetFiles()
{
    QuarantineSectionScope scope(lock_);
    return files_;
}

void PlugInQuarantine::SetAskHook(AskHook hook)
{
    QuarantineSectionScope scope(lock_);
    ask_ = hook ? std::move(hook) : AskHook(&AskWithMessageBox);
}

// A copy of an open table (d4copyTable): its records (deleted ones too), its memos written anew
// into a memo file of the copy's own, and its production index, each written beside its target
// and put in place when whole; then the copy is opened.

#include "platform/xbase/Data.h"
#include "platform/xbase/Index.h"

#include <algorithm>

namespace xbase {

namespace {

constexpr std::size_t kCopyBlock = 1 << 20;

bool CopyBytes(const File& from, File& to)
{
    std::uint64_t size = 0;
    if (!from.size(size))
        return false;
    std::vector<char> buffer;
    for (std::uint64_t at = 0; at < size; at += kCopyBlock) {
        buffer.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kCopyBlock, size - at)));
        if (!from.read(at, buffer.data(), buffer.size()) || !to.write(at, buffer.data(), buffer.size()))
            return false;
    }
    return to.sync();
}

// Whether the copy may take the place of what is at path: nothing, or (with the instance's safety
// off) a file that no one has open.
bool Replaceable(const std::string& path, bool safety)
{
    if (!FileExists(path))
        return true;
    File existing;
    return !safety && (!existing.open(path, false) || existing.share(false, true, true));
}

// The files of a copy, each written to a temporary file beside its target (the data file first):
// put in place together, or removed.
struct Files {
    std::vector<std::pair<std::string, std::string>> moves; // temporary file, target
    ~Files()
    {
        for (const auto& m : moves)
            RemoveFile(m.first);
    }
    // The data file goes in last: until then the target table is what it was.
    bool moveIn()
    {
        for (std::size_t i = moves.size(); i-- > 0;) {
            if (!ReplaceFile(moves[i].first, moves[i].second))
                return false;
            moves.pop_back();
        }
        return true;
    }
};

} // namespace

Data* Data::copyTo(const std::string& target, int& rc)
{
    if ((rc = writePending()) != r4success)
        return nullptr;
    const std::string memoTarget = SiblingPath(target, ".fpt", ".FPT");
    const std::string indexTarget = SiblingPath(target, ".cdx", ".CDX");
    const bool withIndex = (layout_.tableFlags & kTableHasIndex) && FileExists(indexPath());
    rc = e4create;
    if (SameFile(target, path_) || !Replaceable(target, c4_->safety) ||
        (memo_.isOpen() && !Replaceable(memoTarget, c4_->safety)) ||
        (withIndex && !Replaceable(indexTarget, c4_->safety)))
        return nullptr;
    // Other openers write neither records nor keys while the files are read.
    const bool wasLocked = fileLocked_;
    if ((rc = lockFile()) != r4success)
        return nullptr;
    Files files;
    File data;
    std::string dataTemp, token;
    rc = CreateTempBeside(target, data, dataTemp, token) ? r4success : e4create;
    if (rc == r4success)
        files.moves.emplace_back(dataTemp, target);
    MemoFile memo;
    if (rc == r4success && memo_.isOpen()) {
        files.moves.emplace_back(memoTarget + "." + token + ".tmp", memoTarget);
        rc = memo.create(files.moves.back().first, memo_.blockSize(), c4_->state()->memoCompress);
    }
    if (rc == r4success)
        rc = loadHeaderValues();
    TableLayout layout = layout_;
    if (rc == r4success) {
        rc = writeRecords(data, layout, [&](long, const char* rec, std::string& out, bool& keep) {
            keep = true;
            return memo.isOpen() ? moveMemos(rec, out, memo) : r4success;
        });
    }
    if (rc == r4success && memo.isOpen())
        rc = memo.sync() ? r4success : e4write;
    if (rc == r4success && withIndex) {
        Index::ReadGuard guard(index_.get());
        File from, to;
        std::string indexTemp;
        rc = from.open(indexPath(), false) && CreateTempBeside(indexTarget, to, indexTemp, token) ? r4success
                                                                                                  : e4create;
        if (rc == r4success) {
            files.moves.emplace_back(indexTemp, indexTarget);
            rc = CopyBytes(from, to) ? r4success : e4write;
        }
    }
    if (!wasLocked)
        unlockFile();
    memo.close();
    data.close();
    if (rc == r4success && !files.moveIn())
        rc = e4rename;
    if (rc != r4success)
        return nullptr;
    return open(*c4_, target, rc);
}

} // namespace xbase

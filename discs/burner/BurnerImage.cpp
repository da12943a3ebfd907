// The wrapper's data sessions: the file tree, its image through the image reader, the table of
// contents edited for the session to write, and writing it (on the record worker, or at once
// with a progress callback for the backup).

#include "discs/burner/BurnerResources.h"
#include "discs/burner/BurnerWrapper.h"

#include "platform/sync/Sync.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>

using namespace disc;

namespace {

// The shortest data track a disc takes.
constexpr DWORD kMinIndex1Blocks = 300;
constexpr int kDvdFormat = 33;
constexpr int kCdFormat = 3;
constexpr DWORD kImportWaitMs = 30000;
constexpr DWORD kFolderScanWaitMs = 3000;

// A new session's first track: to be written from the image at its start, index 1 padded to the
// shortest track.
void PrepareFirstTrack(Session& session, DWORD start, const Medium& source)
{
    if (session.tracks.empty())
        return;
    Track& track = session.tracks.front();
    track.toWrite = true;
    track.start = start;
    track.source = source;
    if (track.indexes.size() >= 2 && track.indexes[1] < kMinIndex1Blocks) {
        const DWORD pad = kMinIndex1Blocks - track.indexes[1];
        track.indexes[1] += pad;
        track.length += pad;
    }
}

// False when the tree refuses an entry (its name is taken in its folder): a disc that silently
// lacked a file would let its source be taken for saved.
bool AddEntriesToTree(CCdpFileSysNode* node, const DiscNodeList& entries)
{
    for (const auto& entry : entries) {
        if (entry->folder) {
            auto folder = std::make_unique<CCdpFileSysNode>(entry->source, entry->discName, true);
            CCdpFileSysNode* added = CCdpFileSysNode::Add(std::move(folder), node);
            if (!added || !AddEntriesToTree(added, entry->children))
                return false;
        } else if (!entry->source.empty()) {
            if (!CCdpFileSysNode::Add(std::make_unique<CCdpFileSysNode>(entry->source, entry->discName, false), node))
                return false;
        }
    }
    return true;
}

} // namespace

void CBurnerWrapper::ShowMessage(UINT id, const char* suffix)
{
    const char* text = FindResourceString(BurnerResources(), id);
    const std::string shown = std::string(text ? text : "") + (suffix ? suffix : "");
    const std::string caption = QApplication::applicationName().toStdString();
    MessageBox(notifyWindow_, shown.c_str(), caption.c_str(), MB_OK);
}

// ---- The tree

bool CBurnerWrapper::CreateFileSystem()
{
    root_ = CCdpFileSysNode::MakeRoot();
    fileSys_ = std::make_unique<CCdpDBFSysInterface>(root_.get());
    currentFolder_ = nullptr;
    return true;
}

bool CBurnerWrapper::ResetFileSystem()
{
    FreeImageFileSystem();
    imageData_ = std::make_shared<CCdpImageData>();
    return true;
}

void CBurnerWrapper::FreeImageFileSystem()
{
    // Tracks prepared from the tree keep the image data: it must not point at a freed tree.
    if (imageData_->fileSystem == fileSys_.get())
        imageData_->fileSystem = nullptr;
    fileSys_.reset();
    root_.reset();
    currentFolder_ = nullptr;
}

// The folder at a "\"-separated path, made with every missing folder above it.
CCdpFileSysNode* CBurnerWrapper::MakeFolders(const std::string& folder)
{
    CCdpFileSysNode* node = root_.get();
    std::size_t at = 0;
    while (node && at < folder.size()) {
        std::size_t end = folder.find('\\', at);
        if (end == std::string::npos)
            end = folder.size();
        const std::string part = folder.substr(at, end - at);
        at = end + 1;
        if (part.empty())
            continue;
        CCdpFileSysNode* next = node->Child(PlainDiscName(part));
        if (!next)
            next = CCdpFileSysNode::Add(std::make_unique<CCdpFileSysNode>(std::string(), part, true), node);
        node = next;
    }
    return node;
}

bool CBurnerWrapper::AddFileToImage(const std::string& source, std::string& discPath, DWORD reserveBlocks)
{
    if (freeBlocks_ < reserveBlocks) {
        LastError = kBurnNoRoomInImage;
        return false;
    }
    if (!root_) {
        LastError = kBurnPathInImage;
        return false;
    }
    if (discPath.empty() || discPath.front() != '\\')
        discPath.insert(0, 1, '\\');
    const std::size_t slash = discPath.rfind('\\');
    currentFolder_ = MakeFolders(discPath.substr(0, slash));
    const std::string name = discPath.substr(slash + 1);
    if (!currentFolder_ || currentFolder_->Child(PlainDiscName(name))) {
        LastError = kBurnPathInImage;
        return false;
    }
    CCdpFileSysNode* node =
        CCdpFileSysNode::Add(std::make_unique<CCdpFileSysNode>(source, name, false), currentFolder_);
    if (!node) {
        LastError = kBurnPathInImage;
        return false;
    }
    const DWORD size = fileSys_->Size(imageData_->volumeName, imageData_->startAddress);
    if (size != 0 && freeBlocks_ - reserveBlocks >= size)
        return true;
    node->Remove();
    LastError = kBurnNoRoomInImage;
    return false;
}

bool CBurnerWrapper::FileExistsInImage(std::string discPath, int* out)
{
    *out = 0;
    if (!MediumPresent() || !root_ || discPath.empty())
        return false;
    if (discPath.front() != '\\')
        discPath.insert(0, 1, '\\');
    *out = root_->SearchFileSystem(discPath) ? 1 : 0;
    return true;
}

bool CBurnerWrapper::GetImageSize(DWORD* blocks)
{
    if (!MediumPresent() || !fileSys_)
        return false;
    *blocks = fileSys_->Size(imageData_->volumeName, imageData_->startAddress);
    return true;
}

bool CBurnerWrapper::GetVolumeName(std::string& name)
{
    if (!MediumPresent())
        return false;
    name = imageData_->volumeName;
    return true;
}

// ---- Reading written files back

bool CBurnerWrapper::VerifyWrittenFiles(const std::vector<FileCheck>& files, std::vector<bool>* same)
{
    same->assign(files.size(), false);
    if (!manager_ || !destWriter_ || writtenEnd_ <= writtenStart_)
        return false;
    Medium medium = destMedium_;
    // The writer is let go while the disc is read through a reader, and taken again after.
    if (mediumReady_)
        destWriter_->ReleaseMedium();
    mediumReady_ = false;
    manager_->CloseWriter(destWriter_);
    destWriter_ = nullptr;
    bool compared = false;
    if (Reader* reader = manager_->OpenReader(destDevice_.id, transferBlocks_, cancel_.get())) {
        compared = reader->LoadMedium(medium) && reader->CompareFiles(writtenStart_, writtenEnd_, files, same);
        reader->Unload(!compared);
        manager_->CloseReader(reader);
    }
    destWriter_ = manager_->OpenWriter(destDevice_.id, transferBlocks_, cancel_.get());
    if (!compared)
        same->assign(files.size(), false);
    return compared;
}

// ---- Sessions

bool CBurnerWrapper::HasOpenEmptySession(int* out)
{
    *out = 0;
    if (!MediumPresent())
        return false;
    if (!toc_.sessions.empty()) {
        const Session& last = toc_.sessions.back();
        *out = last.type == kSessionOpen && last.tracks.empty() ? 1 : 0;
    }
    return true;
}

bool CBurnerWrapper::CanAppendSession()
{
    const std::vector<Session>& s = toc_.sessions;
    if (!MediumPresent() || s.size() < 2 || s.back().type != kSessionOpen)
        return false;
    const Session& previous = s[s.size() - 2];
    return previous.type == kSessionClosed && previous.tracks.size() == 1 && previous.tracks.front().mode == 1;
}

// The writer is let go while the disc is read through the import reader, and taken again after.
bool CBurnerWrapper::ReadPreviousSession(std::size_t index, CCdpFileSysNode* parent, std::string* volume, DWORD waitMs,
                                         UINT reopenMessage)
{
    const Session& session = toc_.sessions[index];
    const DWORD start = session.address;
    const std::uint64_t end = std::uint64_t(session.tracks.front().start) + session.tracks.front().length;
    Medium medium = destMedium_;
    destWriter_->ReleaseMedium();
    mediumReady_ = false;
    manager_->CloseWriter(destWriter_);
    destWriter_ = nullptr;
    Reader* import = manager_->OpenReader(destDevice_.id, transferBlocks_, cancel_.get());
    if (!import) {
        ShowMessage(IDS_BURN_IMPORT_DEVICE);
        return false;
    }
    const bool read =
        import->LoadMedium(medium) && end <= 0xFFFFFFFF && import->ImportSession(start, DWORD(end), parent, volume);
    import->Unload(!read);
    manager_->CloseReader(import);
    if (!read) {
        ShowMessage(IDS_BURN_IMPORT_FAILED);
        // The writer is taken again, so that the disc can still be ejected, erased or waited on.
        ReopenWriter(waitMs, reopenMessage);
        return false;
    }
    return ReopenWriter(waitMs, reopenMessage);
}

bool CBurnerWrapper::ReopenWriter(DWORD waitMs, UINT reopenMessage)
{
    destWriter_ = manager_->OpenWriter(destDevice_.id, transferBlocks_, cancel_.get());
    if (!destWriter_) {
        ShowMessage(reopenMessage);
        return false;
    }
    bool present = false;
    if (!destWriter_->WaitForMedium(waitMs, destMedium_, &present) || !present ||
        !destWriter_->LoadMedium(destMedium_)) {
        ShowMessage(IDS_BURN_MEDIUM_LOAD);
        return false;
    }
    mediumReady_ = true;
    return ReadToc();
}

bool CBurnerWrapper::ImportPreviousSession()
{
    const std::vector<Session>& s = toc_.sessions;
    if (!MediumPresent() || !root_ || s.size() < 2 || s[s.size() - 2].tracks.size() != 1)
        return false;
    std::string volume;
    if (!ReadPreviousSession(s.size() - 2, root_.get(), &volume, kImportWaitMs, IDS_BURN_DEST_DEVICE))
        return false;
    imageData_->volumeName = volume;
    return true;
}

bool CBurnerWrapper::FolderExistsInPreviousSession(const std::string& prefix, int* out)
{
    *out = 0;
    const std::vector<Session>& s = toc_.sessions;
    if (!MediumPresent() || s.empty())
        return false;
    std::size_t target = s.size() - 1;
    if (s.back().type == kSessionOpen) {
        if (s.size() == 1 || !s.back().tracks.empty())
            return false;
        --target;
    }
    if (s[target].tracks.size() != 1)
        return false;
    auto scratch = CCdpFileSysNode::MakeRoot();
    if (!ReadPreviousSession(target, scratch.get(), nullptr, kFolderScanWaitMs, IDS_BURN_MEDIUM_LOAD))
        return false;
    for (const auto& child : scratch->Children())
        if (child->IsFolder() && child->Name().compare(0, prefix.size(), prefix) == 0)
            *out = 1;
    return true;
}

// Loads the image data into the image reader and reads the new session's contents.
bool CBurnerWrapper::LoadImageData(Toc& image)
{
    Medium medium;
    medium.data = imageData_;
    if (!imageReader_->LoadMedium(medium)) {
        LastError = kBurnImageNotLoaded;
        return false;
    }
    if (!imageReader_->ReadToc(image)) {
        imageReader_->Unload(true);
        LastError = kBurnImageTocUnreadable;
        return false;
    }
    return true;
}

bool CBurnerWrapper::PrepareSessionImage(const std::string& volumeName, bool dropFollowingSession)
{
    if (!destWriter_ || !MediumPresent() || !fileSys_) {
        LastError = kBurnNoMedium;
        return false;
    }
    int open = 0;
    HasOpenEmptySession(&open);
    const DWORD start = toc_.sessions.empty() ? 0 : toc_.sessions.back().address;
    imageData_->Clear();
    if (toc_.sessions.size() == 1)
        imageData_->SetVolumeName(volumeName);
    imageData_->fileSystem = fileSys_.get();
    imageData_->format = kCdFormat;
    imageData_->startAddress = start;
    imageData_->endAddress = start + freeBlocks_;
    if (fileSys_->Size(imageData_->volumeName, start) > freeBlocks_) {
        LastError = kBurnImageTooLarge;
        return false;
    }
    if (!open) {
        ShowMessage(IDS_BURN_DISC_NOT_OPEN);
        return false;
    }
    LastError = 0;
    Toc image;
    if (!LoadImageData(image))
        return false;
    Session session = image.sessions.front();
    Medium source;
    source.data = imageData_;
    PrepareFirstTrack(session, start, source);
    const std::size_t at = toc_.sessions.size() - 1;
    toc_.sessions.insert(toc_.sessions.begin() + std::ptrdiff_t(at), session);
    if (dropFollowingSession)
        toc_.sessions.erase(toc_.sessions.begin() + std::ptrdiff_t(at) + 1);
    toc_.usedBlocks = start + session.tracks.front().length;
    imageReader_->Unload(false);
    return true;
}

// ---- Recording

bool CBurnerWrapper::LoadImageFile(const std::string& imagePath)
{
    if (!imageReader_)
        return false;
    Medium medium;
    medium.name = imagePath;
    imageReader_->Unload(false);
    if (!imageReader_->LoadMedium(medium)) {
        LastError = kBurnImageFileNotLoaded;
        return false;
    }
    Toc image;
    if (!imageReader_->ReadToc(image)) {
        imageReader_->Unload(true);
        LastError = kBurnImageFileTocUnreadable;
        return false;
    }
    DWORD free = 0;
    toc_.TOCSize(&free);
    if (free < image.TOCSize(nullptr)) {
        imageReader_->Unload(true);
        LastError = kBurnImageFileTooLarge;
        return false;
    }
    for (Session& session : image.sessions)
        for (Track& track : session.tracks) {
            track.toWrite = true;
            track.source = medium;
        }
    toc_.sessions = image.sessions;
    toc_.usedBlocks = image.usedBlocks;
    imageReader_->Unload(false);
    return true;
}

bool CBurnerWrapper::BuildTreeSession(const DiscNodeList& entries, const std::string& label, DWORD sizeLimit,
                                      int* tooLarge)
{
    CreateFileSystem();
    if (!AddEntriesToTree(root_.get(), entries)) {
        FreeImageFileSystem();
        LastError = kBurnPathInImage;
        return false;
    }
    Medium written;
    QueryMedium(destWriter_, written);
    imageData_->Clear();
    imageData_->SetVolumeName(label);
    imageData_->fileSystem = fileSys_.get();
    imageData_->format = written.IsDvd() ? kDvdFormat : kCdFormat;
    imageData_->startAddress = toc_.SessionAddress(0);
    imageData_->endAddress = imageData_->startAddress + freeBlocks_;
    Toc image;
    if (!LoadImageData(image))
        return false;
    if (sizeLimit < image.TOCSize(nullptr)) {
        *tooLarge = 1;
        imageReader_->Unload(true);
        LastError = kBurnImageTooLarge;
        return false;
    }
    Session session = image.sessions.front();
    Medium source;
    source.data = imageData_;
    PrepareFirstTrack(session, imageData_->startAddress, source);
    if (toc_.sessions.empty())
        toc_.sessions.push_back(session);
    else
        toc_.sessions.front() = session;
    toc_.usedBlocks = imageData_->startAddress + session.tracks.front().length;
    imageReader_->Unload(false);
    return true;
}

bool CBurnerWrapper::StartRecording(int mode, int* tooLarge, DWORD sizeLimit, const DiscNodeList& entries,
                                    const std::string& volumeLabel)
{
    *tooLarge = 0;
    if (!destWriter_ || !imageReader_)
        return false;
    if (mode == 1 ? !BuildTreeSession(entries, volumeLabel, sizeLimit, tooLarge) : !LoadImageFile(imagePath_))
        return false;
    if (!notifyWindow_) {
        LastError = kBurnNoWindow;
        return false;
    }
    // Where the data session lands: what VerifyWrittenFiles reads back (the disc's own table
    // of contents need not show it, as on overwritable media written whole).
    writtenStart_ = writtenEnd_ = 0;
    for (const Session& session : toc_.sessions)
        if (session.NeedProcessing() && !session.tracks.empty()) {
            const std::uint64_t end = std::uint64_t(session.tracks.back().start) + session.tracks.back().length;
            writtenStart_ = session.address;
            writtenEnd_ = end > 0xFFFFFFFF ? 0 : DWORD(end);
        }
    // A cancel of the last write must not stop this one.
    cancel_->Reset();
    CBurnerRecord::Job job;
    job.window = notifyWindow_;
    job.progressMessage = mode == 1 ? kImageProgressMessage : kBurnProgressMessage;
    job.completionMessage = mode == 1 ? kImageDoneMessage : kBurnDoneMessage;
    job.manager = manager_.get();
    job.reader = imageReader_;
    job.writer = destWriter_;
    job.device = destDevice_;
    job.toc = toc_;
    job.transferBlocks = transferBlocks_;
    job.cancel = cancel_.get();
    job.speed = mode == 1 ? 8 : writeSpeed_;
    job.dvd = mediumIsDvd_;
    return record_.Start(std::move(job));
}

// Copies one track from the image reader to the writer; 0 when done, 1 when stopped by the
// callback, -1 when a step failed.
int CBurnerWrapper::CopyTrack(const Track& track, RecordCallback callback, void* user)
{
    std::vector<unsigned char> buffer(std::size_t(transferBlocks_) * kBlockBytes);
    DWORD written = 0;
    while (written < track.length) {
        const DWORD n = std::min(transferBlocks_, track.length - written);
        // A transfer shorter than asked leaves blocks out of the disc: it is a failure.
        if (n == 0 || imageReader_->Read(buffer.data(), n) != n || destWriter_->WriteBlocks(buffer.data(), n) != n)
            return -1;
        written += n;
        if (!callback(user, int(9 + std::uint64_t(written) * 85 / track.length), 100, nullptr))
            return 1;
    }
    return 0;
}

// Reads the track's source through the image reader into the begun track.
bool CBurnerWrapper::CopyFromSource(const Track& track, RecordCallback callback, void* user)
{
    if (!imageReader_->LoadMedium(track.source)) {
        ShowMessage(IDS_BURN_WRITE_ERROR, " 2");
        return false;
    }
    callback(user, 9, 100, "BURN2");
    bool written = false;
    if (imageReader_->BeginRead(track)) {
        const int copied = CopyTrack(track, callback, user);
        if (copied < 0)
            ShowMessage(IDS_BURN_WRITE_ERROR, " 1");
        written = copied == 0;
        imageReader_->EndRead();
    }
    imageReader_->Unload(true);
    return written;
}

bool CBurnerWrapper::WriteFirstTrack(const Session& session, RecordCallback callback, void* user)
{
    if (session.tracks.empty() || !session.tracks.front().toWrite) {
        ShowMessage(IDS_BURN_WRITE_ERROR, " 4");
        return false;
    }
    const Track& track = session.tracks.front();
    if (!destWriter_->BeginTrack(track)) {
        ShowMessage(IDS_BURN_WRITE_ERROR, " 3");
        return false;
    }
    const bool written = CopyFromSource(track, callback, user);
    callback(user, 90, 100, "BURN3");
    return destWriter_->EndTrack() && written;
}

// Writes one session; false when any step failed or the callback stopped the copy.
bool CBurnerWrapper::WriteSession(std::size_t index, RecordCallback callback, void* user)
{
    if (!destWriter_->BeginDisc(toc_, DWORD(writeSpeed_) & 0xFF)) {
        ShowMessage(IDS_BURN_WRITE_ERROR, " 6");
        return false;
    }
    bool written = false;
    if (destWriter_->BeginSession(index)) {
        written = WriteFirstTrack(toc_.sessions[index], callback, user);
        written = destWriter_->EndSession(index) && written;
    } else {
        ShowMessage(IDS_BURN_WRITE_ERROR, " 5");
    }
    return destWriter_->EndDisc() && written;
}

bool CBurnerWrapper::RecordSessions(RecordCallback callback, void* user)
{
    if (!callback(user, 6, 100, nullptr) || !destWriter_ || !imageReader_ || transferBlocks_ == 0)
        return false;
    std::size_t index = 0;
    while (index < toc_.sessions.size() && !toc_.sessions[index].NeedProcessing())
        ++index;
    if (index == toc_.sessions.size())
        return false;
    cancel_->Reset();
    const std::size_t before = toc_.sessions.size();
    manager_->FilterDrive(destDevice_.id, true);
    const bool written = WriteSession(index, callback, user);
    manager_->FilterDrive(destDevice_.id, false);
    // A write that failed changed nothing: its session count says nothing of the disc.
    if (ReadToc() && written) {
        if (toc_.sessions.size() > before) {
            ShowMessage(IDS_BURN_SESSION_NOT_ERASED);
            return false;
        }
        if (toc_.sessions.size() + 1 == before)
            ShowMessage(IDS_BURN_DISC_CLOSED);
    }
    callback(user, 100, 100, nullptr);
    // A write that failed is no success for the backup, though the user was told already.
    return written;
}

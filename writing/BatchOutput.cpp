#include "writing/BatchOutput.h"

#include "platform/files/FileReplacement.h"
#include "platform/files/Paths.h"
#include "plugins/host/DecoderPlugIn.h"
#include "plugins/host/Image.h"
#include "plugins/host/PlugInManager.h"
#include "writing/ImageWriter.h"
#include "writing/WriterSupport.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

const StringResource kStrings[] = {
    {kIdsTempFileFailed, "無法建立暫存檔案。"},
    {kIdsTargetWriteDenied, "寫入目標檔案時發生錯誤：拒絕寫入。"},
    {kIdsNoEncoder, "沒有可寫入此檔案格式的編碼器。"},
    {kIdsSinglePageFormat, "此檔案格式只能保存一頁。"},
    {kIdsTargetUnreadable, "無法讀取現有的檔案。"},
    {kIdsPageOutOfOrder, "頁面的順序不正確。"},
    {kIdsMissingArgument, "缺少寫入所需的資料。"},
    {kIdsWriteStopped, "寫入已停止，或影像的像素格式無法寫入。"},
    {kIdsWriteFailed, "寫入失敗（錯誤碼 %d）。"},
};

HINSTANCE BatchStrings()
{
    static HINSTANCE module = RegisterStringTable("writing_batch", kStrings);
    return module;
}

std::string BatchString(UINT id)
{
    const char* text = FindResourceString(BatchStrings(), id);
    return text ? text : "";
}

struct ResultText {
    int result;
    UINT id;
};

constexpr ResultText kResultTexts[] = {
    {-1, kIdsNoEncoder},        {-2, kIdsSinglePageFormat}, {-4, kIdsTargetUnreadable},
    {-6, kIdsPageOutOfOrder},   {-7, kIdsMissingArgument},  {-8, kIdsWriteStopped},
};

int (*g_rename)(const char*, const char*) = nullptr;

// One write: what it made is removed on every road that does not end in the target.
class BatchWrite {
public:
    BatchWrite(PlugInManager& manager, BatchWriteRequest& request) : request_(request), writer_(manager) {}
    ~BatchWrite();

    int Run();

private:
    bool ReadSource();
    bool MakeTemporary();
    bool WritePages();
    bool WritePage(int page);
    bool WriteWhole();
    int Stopped(BatchWriteRequest::Stage stage)
    {
        request_.failedStage = stage;
        return 0;
    }
    bool Fail(int result);
    bool PutInPlace();
    void CarryOver();

    BatchWriteRequest& request_;
    ImageWriter writer_;
    std::string target_; // where the output goes: a link's file, the link staying
    std::string temporary_;
    struct timespec sourceTime_ {};
    bool haveSourceTime_ = false;
    bool sourceReadOnly_ = false;
    bool replaced_ = false;
};

BatchWrite::~BatchWrite()
{
    // The writer finishes before its output goes: an open writer still holds the file.
    writer_.Abort();
    if (!temporary_.empty())
        files::DeleteFile(temporary_);
}

int BatchWrite::Run()
{
    request_.errorText.clear();
    request_.failedStage = BatchWriteRequest::kWritten;
    if (!ReadSource() || !MakeTemporary())
        return Stopped(BatchWriteRequest::kTemporaryFailed);
    if (!(request_.fileWriter ? WriteWhole() : WritePages()))
        return Stopped(BatchWriteRequest::kContentFailed);
    if (!PutInPlace())
        return Stopped(BatchWriteRequest::kPlacingFailed);
    CarryOver();
    return 1;
}

bool BatchWrite::ReadSource()
{
    struct stat facts {};
    if (request_.keepTimes && ::stat(request_.sourcePath.c_str(), &facts) == 0) {
        sourceTime_ = facts.st_mtim;
        haveSourceTime_ = true;
    }
    files::FileFacts entryFacts;
    if (CDirEntry* entry = request_.sourceEntry.GetOrNull();
        entry && files::GetFileFacts(entry->GetPath(), &entryFacts) == ERROR_SUCCESS)
        sourceReadOnly_ = entryFacts.readOnly;
    return true;
}

// The name is created here, hidden beside the file the target names, and kept until the
// rename: nobody else can take it meanwhile.
bool BatchWrite::MakeTemporary()
{
    target_ = files::RewriteTarget(request_.targetPath);
    if (request_.targetPath.empty() ||
        files::MakeTempBeside(target_, &temporary_, request_.temporarySuffix) != ERROR_SUCCESS) {
        temporary_.clear();
        request_.errorText = BatchString(kIdsTempFileFailed);
        return false;
    }
    return true;
}

bool BatchWrite::Fail(int result)
{
    GetWriteErrorText(result, writer_, &request_.errorText);
    return false;
}

bool BatchWrite::WritePages()
{
    if (!request_.sourceImage)
        return Fail(-7);
    for (int page = 0; page < request_.pageCount; ++page) {
        if (page == 0) {
            if (const int rc = writer_.Open(request_.sourceImage->GetFormatCode(), temporary_.c_str(), true))
                return Fail(rc);
        }
        if (!WritePage(page))
            return false;
    }
    if (request_.pageCount <= 0)
        return Fail(-7);
    if (const int rc = writer_.Close(request_.progress, request_.progressContext, false))
        return Fail(rc);
    return true;
}

bool BatchWrite::WritePage(int page)
{
    DibPtr bitmap(request_.pageCallback ? request_.pageCallback(request_.pageContext, page) : nullptr);
    if (!bitmap)
        return false; // the tool gave no page: no text
    DWORD formatFlags = 0;
    int count = 0;
    const IEP_FormatInfoS* formats = writer_.GetEncoder() ? writer_.GetEncoder()->GetFormats(&count) : nullptr;
    if (formats && writer_.GetFormatIndex() >= 0 && writer_.GetFormatIndex() < count)
        formatFlags = formats[writer_.GetFormatIndex()].flags;
    EncodeImageRecord record{};
    record.header = bitmap->header;
    record.bits = bitmap->bits;
    record.pixelFormat = bitmap->GetPixelFormat();
    // The side files (audio, profile) go when the companions do, whatever the page's fate.
    PageCompanions companions;
    companions.Gather(*request_.sourceImage, page, formatFlags);
    companions.FillRecord(&record);
    if (const int rc = writer_.WritePage(page, 1, &record, request_.encoderOptions, request_.progress,
                                         request_.progressContext))
        return Fail(rc);
    if (request_.progress)
        request_.progress(request_.progressContext, 100, 100);
    return true;
}

bool BatchWrite::WriteWhole()
{
    return request_.fileWriter(request_.fileContext, temporary_, &request_.errorText);
}

// One rename puts the new file where the target was: the target's name never goes missing,
// and a rename that fails leaves the old target as it was. The output takes the source's
// attributes, as the tools' save has always given it.
bool BatchWrite::PutInPlace()
{
    const std::string& target = target_;
    replaced_ = files::Exists(request_.targetPath);
    if (!RenameBatchOutput(temporary_, target, request_.sourcePath)) {
        request_.errorText = BatchString(kIdsTargetWriteDenied);
        return false;
    }
    temporary_.clear();
    if (haveSourceTime_) {
        // Only the modification time: the access time is left as the rename left it.
        const struct timespec times[2] = {{0, UTIME_OMIT}, sourceTime_};
        ::utimensat(AT_FDCWD, target.c_str(), times, 0);
    }
    // A hidden name stays what its name makes it; the read-only mark is the mode's.
    if (sourceReadOnly_)
        files::SetReadOnly(target, true);
    std::list<std::string>* list = replaced_ ? request_.replacedList : request_.newList;
    if (list)
        list->push_front(request_.targetPath);
    return true;
}

void BatchWrite::CarryOver()
{
    if (!request_.catalogue)
        return;
    if (request_.targetPath != request_.sourcePath && request_.sourceEntry)
        request_.catalogue->CarryRecord(request_.sourceEntry, request_.targetPath, replaced_);
    request_.catalogue->RegisterWrittenFile(request_.targetPath);
}

} // namespace

int WriteBatchOutput(PlugInManager& manager, BatchWriteRequest& request)
{
    BatchWrite write(manager, request);
    return write.Run();
}

bool RenameBatchOutput(const std::string& from, const std::string& to, const std::string& attributesFrom)
{
    if (g_rename)
        return g_rename(from.c_str(), to.c_str()) == 0;
    files::ReplaceOptions options;
    options.attributesFrom = attributesFrom;
    return files::ReplaceWithTemporary(from, to, options) == ERROR_SUCCESS;
}

void SetBatchRenameForTesting(int (*rename)(const char* from, const char* to))
{
    g_rename = rename;
}

void GetWriteErrorText(int result, const ImageWriter& writer, std::string* text)
{
    if (!text)
        return;
    if (result == -5) {
        char buffer[500] = {};
        if (PlugInManager::GetEncoderErrorText(nullptr, writer.GetEncoder(), writer.GetLastError(), buffer,
                                               sizeof(buffer)) == 0) {
            *text = buffer;
            return;
        }
    }
    for (const ResultText& entry : kResultTexts)
        if (entry.result == result) {
            *text = BatchString(entry.id);
            return;
        }
    char buffer[200];
    std::snprintf(buffer, sizeof(buffer), BatchString(kIdsWriteFailed).c_str(), result);
    *text = buffer;
}

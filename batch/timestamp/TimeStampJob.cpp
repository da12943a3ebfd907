#include "batch/timestamp/TimeStampJob.h"

#include "batch/BatchResources.h"
#include "batch/timestamp/TimeStampPages.h"
#include "core/RegKey.h"
#include "core/WindowUtils.h"
#include "platform/base/Time.h"
#include "platform/files/CopyMove.h"
#include "platform/files/Paths.h"
#include "platform/ui/Dialogs.h"

#include <cstring>
#include <limits>
#include <memory>

namespace {

constexpr std::int64_t kTicksPerHour = 36000000000LL;
// A write whose value has no place in a FILETIME (a shift past its ends).
constexpr int kWriteFailed = 6;
constexpr int kOutOfRange = 7;

struct DwordSetting {
    const char* name;
    int TimeStampJob::*member;
};
const DwordSetting kDwords[] = {
    {"BatchTimeStampSkipOptions", &TimeStampJob::SkipOptions},
    {"BatchTimeStampAutoClose", &TimeStampJob::AutoClose},
    {"BatchTimeStampSource", &TimeStampJob::Source},
    {"BatchTimeStampDestination", &TimeStampJob::Destination},
    {"BatchTimeStampSyncTo", &TimeStampJob::SyncTo},
    {"BatchTimeStampDirection", &TimeStampJob::Direction},
    {"BatchTimeStampHours", &TimeStampJob::Hours},
};
constexpr char kSavedFileTime[] = "BatchTimeStampSavedFileTime";

bool IsZero(const FILETIME& time)
{
    return FileTimeToU64(time) == 0;
}

bool IsFileTimeStamp(int kind)
{
    return kind == TimeStampJob::kLastWrite || kind == TimeStampJob::kCreated;
}

// base + delta when it stays a FILETIME a calendar can show; false otherwise.
bool AddTicks(const FILETIME& base, std::int64_t delta, FILETIME* out)
{
    const std::uint64_t value = FileTimeToU64(base);
    if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return false;
    std::int64_t sum = 0;
    if (__builtin_add_overflow(static_cast<std::int64_t>(value), delta, &sum) || sum < 0)
        return false;
    SYSTEMTIME check{};
    *out = U64ToFileTime(static_cast<std::uint64_t>(sum));
    return FileTimeToSystemTime(out, &check) != FALSE;
}

} // namespace

SYSTEMTIME TimeStampJob::CurrentLocalTime{};

TimeStampJob::TimeStampJob(IBrowser* browser, std::list<std::string>* modified, std::list<std::string>* created,
                           std::list<std::string>* deleted, const std::string& helpFile)
    : BatchJob(browser, modified, created, deleted, helpFile), WatermarkBitmap(LoadBatchBitmap(IDB_BATCH_WATERMARK)),
      HeaderBitmap(LoadBatchBitmap(IDB_BATCH_HEADER))
{
}

TimeStampJob::~TimeStampJob() = default;

// ---- Settings

void TimeStampJob::LoadSettings(const std::string& keyPath, const CDirRefTable* items)
{
    SaveAsDefault = 1;
    SettingsKey = keyPath;
    SetSelection(items);
    SavedFileTime = FILETIME{};
    RegKey key;
    key.Open(HKEY_CURRENT_USER, keyPath.c_str());
    for (const DwordSetting& s : kDwords)
        this->*s.member = static_cast<int>(key.ReadDword(s.name, static_cast<DWORD>(this->*s.member)));
    DWORD size = 0;
    std::unique_ptr<BYTE[]> saved(key.ReadValueAlloc(kSavedFileTime, &size));
    if (saved && size >= 8) {
        std::memcpy(&SavedFileTime.dwLowDateTime, saved.get(), 4);
        std::memcpy(&SavedFileTime.dwHighDateTime, saved.get() + 4, 4);
    }
}

void TimeStampJob::SaveSettings()
{
    if (!SaveAsDefault)
        return;
    RegKey key;
    key.Open(HKEY_CURRENT_USER, SettingsKey.c_str());
    for (const DwordSetting& s : kDwords)
        key.WriteDword(s.name, static_cast<DWORD>(this->*s.member));
    BYTE saved[8];
    std::memcpy(saved, &SavedFileTime.dwLowDateTime, 4);
    std::memcpy(saved + 4, &SavedFileTime.dwHighDateTime, 4);
    key.WriteBinary(kSavedFileTime, saved, sizeof saved);
}

int TimeStampJob::Run(const std::string& keyPath, const std::string&, const CDirRefTable& selection)
{
    CDirRefTable kept;
    if (!KeepChangeableEntries(selection, &kept, IDS_TIME_STAMP_CAPTION))
        return 0;
    LoadSettings(keyPath, &kept);
    TimeStampWizard wizard(*this);
    const int result = wizard.sheet->DoModal();
    if (result == ID_WIZFINISH)
        SaveSettings();
    SetSelection(nullptr);
    return result;
}

// ---- Stamps and new values

int TimeStampJob::ReadTimeStamp(const DirEntryRefCountPtr& item, FILETIME* out, int kind)
{
    *out = FILETIME{};
    if (!item)
        return kNoFile;
    if (IsFileTimeStamp(kind)) {
        files::FileFacts facts;
        if (files::GetFileFacts(item->GetPath(), &facts) != ERROR_SUCCESS)
            return kNoFile;
        *out = kind == kLastWrite ? facts.lastWrite : facts.created;
        return kind == kCreated && IsZero(*out) ? kNoCreationTime : kDone;
    }
    if (kind == kExifDate)
        return item->GetExifDate(out, kLoadCatalogueThenSource) && !IsZero(*out) ? kDone : kNoExifDate;
    *out = item->GetDatabaseDate(kLoadCatalogueOnly);
    return IsZero(*out) ? kNoCatalogueDate : kDone;
}

bool TimeStampJob::NewValueIsFileTime() const
{
    return Destination == kFromOtherStamp && (SyncTo == kSyncCreated || SyncTo == kSyncLastWrite);
}

int TimeStampJob::ComputeNewTime(const DirEntryRefCountPtr& item, FILETIME* out, int destination,
                                 const FILETIME& earliest)
{
    if (!NowCaptured) {
        GetLocalTime(&CurrentLocalTime);
        NowCaptured = 1;
    }
    switch (destination) {
    case kFromOtherStamp: {
        static constexpr int kStampOf[] = {kCreated, kLastWrite, -1, kExifDate, kCatalogueDate};
        if (SyncTo == kSyncNow)
            return SystemTimeToFileTime(&CurrentLocalTime, out) ? kDone : kOutOfRange;
        if (SyncTo < kSyncCreated || SyncTo > kSyncCatalogue)
            return kOutOfRange;
        return ReadTimeStamp(item, out, kStampOf[SyncTo]);
    }
    case kPickedTime:
        *out = SavedFileTime;
        return kDone;
    case kNewStart:
    case kShiftByHours: {
        FILETIME stamp{};
        if (const int code = ReadTimeStamp(item, &stamp, Source); code != kDone)
            return code;
        if (destination == kNewStart) {
            const std::int64_t distance =
                static_cast<std::int64_t>(FileTimeToU64(stamp) - FileTimeToU64(earliest));
            return AddTicks(SavedFileTime, distance, out) ? kDone : kOutOfRange;
        }
        std::int64_t delta = 0;
        if (__builtin_mul_overflow(static_cast<std::int64_t>(Hours), kTicksPerHour, &delta))
            return kOutOfRange;
        return AddTicks(stamp, Direction == 0 ? delta : -delta, out) ? kDone : kOutOfRange;
    }
    default:
        return kOutOfRange;
    }
}

// ---- Writers

int TimeStampJob::SetModifiedTime(const DirEntryRefCountPtr& item, const FILETIME& value)
{
    if (files::SetLastWriteTime(item->GetPath(), value) != ERROR_SUCCESS)
        return kWriteFailed;
    // The entry keeps its file times in UTC, as the file system gives them.
    item->SetModifiedTime(value, kSetCatalogue);
    return kDone;
}

int TimeStampJob::SetCreatedTime(const DirEntryRefCountPtr& item, const FILETIME& value)
{
    item->SetCreatedTime(value, kSetCatalogue);
    return kDone;
}

int TimeStampJob::SetExifDate(const DirEntryRefCountPtr& item, const FILETIME& value)
{
    // The digitised date goes with the date taken: a picture whose two dates disagree after a
    // shift would be filed under two times.
    return item->MoveExifDate(value, kSetFileAndCatalogue) ? kDone : kWriteFailed;
}

int TimeStampJob::SetDatabaseDate(const DirEntryRefCountPtr& item, const FILETIME& value)
{
    if (item->IsExcluded())
        return kExcluded;
    item->SetDatabaseDate(value, kSetFileAndCatalogue);
    return kDone;
}

int TimeStampJob::WriteStamp(const DirEntryRefCountPtr& item, const FILETIME& value)
{
    switch (Source) {
    case kLastWrite:
        return SetModifiedTime(item, value);
    case kCreated:
        return SetCreatedTime(item, value);
    case kExifDate:
        return SetExifDate(item, value);
    default:
        return SetDatabaseDate(item, value);
    }
}

// ---- The run

void TimeStampJob::ReportFailure(const std::string& path, int code)
{
    static constexpr UINT kWriteTexts[] = {IDS_SET_LAST_WRITE_FAILED, IDS_SET_CREATED_FAILED, IDS_SET_EXIF_DATE_FAILED,
                                           IDS_SET_EXIF_DATE_FAILED};
    UINT text = IDS_INTERNAL_ERROR;
    switch (code) {
    case kNoExifDate: text = IDS_NO_EXIF_DATE; break;
    case kNoCatalogueDate: text = IDS_NO_CATALOGUE_DATE; break;
    case kNoCreationTime: text = IDS_NO_CREATION_TIME; break;
    case kExcluded: text = IDS_DATE_OF_EXCLUDED; break;
    case kWriteFailed:
    case kOutOfRange: text = kWriteTexts[Source >= kLastWrite && Source <= kCatalogueDate ? Source : 0]; break;
    default: break;
    }
    AddFailure(path, BatchString(text));
}

// Every file whose stamp can be read takes part in the earliest value, a read-only one too:
// it is shifted with the others, so it must not land before the picked start.
bool TimeStampJob::FindEarliest(StepFunction step, void* data, FILETIME* earliest, int* readOnly)
{
    bool found = false;
    for (int i = 0; i < GetItemCount(); ++i) {
        const DirEntryRefCountPtr item = GetItem(i);
        files::FileFacts facts;
        if (item && files::GetFileFacts(item->GetPath(), &facts) == ERROR_SUCCESS && facts.readOnly)
            ++*readOnly;
        FILETIME stamp{};
        if (Destination == kNewStart && ReadTimeStamp(item, &stamp, Source) == kDone &&
            (!found || CompareFileTime(&stamp, earliest) < 0)) {
            *earliest = stamp;
            found = true;
        }
        if (step && !step(data))
            return false;
    }
    return true;
}

int TimeStampJob::ChangeItem(const DirEntryRefCountPtr& item, const FILETIME& earliest)
{
    const std::string path = item ? item->GetPath() : std::string();
    files::FileFacts facts;
    if (!item || files::GetFileFacts(path, &facts, true) != ERROR_SUCCESS) {
        ReportFailure(path, kNoFile);
        return kNoFile;
    }
    const bool madeWritable = facts.readOnly && files::SetReadOnly(path, false) == ERROR_SUCCESS;
    FILETIME value{};
    int code = ComputeNewTime(item, &value, Destination, earliest);
    if (code == kDone && Destination != kShiftByHours && NewValueIsFileTime() != IsFileTimeStamp(Source)) {
        const FILETIME given = value;
        const BOOL converted = NewValueIsFileTime() ? FileTimeToLocalFileTime(&given, &value)
                                                    : LocalFileTimeToFileTime(&given, &value);
        if (!converted)
            code = kOutOfRange;
    }
    if (code == kDone)
        code = WriteStamp(item, value);
    if (code == kDone) {
        if (ModifiedFiles)
            ModifiedFiles->push_front(path);
    } else {
        ReportFailure(path, code);
    }
    if (madeWritable)
        files::SetReadOnly(path, true);
    return code;
}

void TimeStampJob::Execute(HWND owner, StepFunction step, void* data)
{
    FILETIME earliest{};
    int readOnly = 0;
    if (!FindEarliest(step, data, &earliest, &readOnly))
        return;
    if (readOnly > 0 &&
        MessageBoxRes(BatchModule(), owner, IDS_READ_ONLY_SELECTION, IDS_READ_ONLY_CAPTION, MB_YESNO) != IDYES) {
        ReadOnlyDeclined = 1;
        return;
    }
    for (int i = 0; i < GetItemCount(); ++i) {
        if (step && !step(data))
            return;
        ChangeItem(GetItem(i), earliest);
    }
}

#include "batch/exif/SetExifJob.h"

#include "batch/BatchResources.h"
#include "batch/exif/SetExifPages.h"
#include "core/MetadataValue.h"
#include "core/RegKey.h"
#include "core/WindowUtils.h"
#include "model/DataManagerContext.h"
#include "platform/base/Time.h"
#include "platform/files/Paths.h"

#include <QString>

#include <cstdlib>

namespace {

constexpr char kSetExifAutoCloseValue[] = "BatchSetExifAutoClose";

bool SameTextNoCase(const std::string& a, const std::string& b)
{
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

bool SameTime(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
    FILETIME x{}, y{};
    SystemTimeToFileTime(&a, &x);
    SystemTimeToFileTime(&b, &y);
    return FileTimeToU64(x) == FileTimeToU64(y);
}

} // namespace

const SetExifJob::FieldSpec SetExifJob::kFields[kFieldCount] = {
    {4347, 7, 46, kDate},   {4348, 8, 61, kDate},   {4349, 8, 62, kDate},   {4335, 8, 82, kNumber},
    {4337, 8, 83, kNumber}, {4338, 7, 40, kText},   {4339, 7, 39, kText},   {4340, 8, 38, kText},
    {4341, 8, 47, kText},   {4342, 8, 53, kText},   {4343, 8, 76, kText},
};

SetExifJob::SetExifJob(IBrowser* browser, std::list<std::string>* modified, std::list<std::string>* created,
                       std::list<std::string>* deleted, const std::string& helpFile)
    : BatchJob(browser, modified, created, deleted, helpFile), WatermarkBitmap(LoadBatchBitmap(IDB_BATCH_WATERMARK)),
      HeaderBitmap(LoadBatchBitmap(IDB_BATCH_HEADER))
{
}

SetExifJob::~SetExifJob() = default;

void SetExifJob::LoadSettings(const std::string& keyPath)
{
    SettingsKey = keyPath;
    RegKey key;
    key.Open(HKEY_CURRENT_USER, keyPath.c_str());
    AutoClose = static_cast<int>(key.ReadDword(kSetExifAutoCloseValue, 0));
}

void SetExifJob::SaveSettings()
{
    RegKey key;
    key.Open(HKEY_CURRENT_USER, SettingsKey.c_str());
    key.WriteDword(kSetExifAutoCloseValue, static_cast<DWORD>(AutoClose));
}

int SetExifJob::Run(const std::string& keyPath, const std::string&, const CDirRefTable& selection)
{
    SetSelection(&selection);
    LoadSettings(keyPath);
    SetExifWizard wizard(*this);
    const int result = wizard.sheet->DoModal();
    if (result == ID_WIZFINISH)
        SaveSettings();
    SetSelection(nullptr);
    return result;
}

// ---- What the selection holds

void SetExifJob::ResetValues()
{
    for (int i = 0; i < kFieldCount; ++i) {
        SetExifValue& value = Values[static_cast<std::size_t>(i)];
        value.group = kFields[i].group;
        value.property = kFields[i].property;
        value.Numeric = kFields[i].kind == kNumber ? 1 : 0;
        value.MultiValue = 0;
        value.Enabled = 0;
        value.text.clear();
        value.time = SYSTEMTIME{};
    }
}

bool SetExifJob::ReadValue(const DirEntryRefCountPtr& entry, const SetExifValue& record, std::string* text,
                           SYSTEMTIME* time) const
{
    MetadataValue value;
    if (!entry || !entry->GetPropertyValue(record.group, record.property, &value, kLoadCatalogueThenSource))
        return false;
    FILETIME date{};
    // A field without a date reads as time zero, which is no date either.
    if (time && value.GetDateTime(&date) && FileTimeToU64(date) != 0)
        FileTimeToSystemTime(&date, time);
    if (text)
        value.Format(text);
    return true;
}

void SetExifJob::ReadTextValue(SetExifValue& record)
{
    ReadValue(GetItem(0), record, &record.text, nullptr);
    for (int i = 1; i < GetItemCount(); ++i) {
        std::string other;
        ReadValue(GetItem(i), record, &other, nullptr);
        if (!SameTextNoCase(other, record.text)) {
            record.text = BatchString(IDS_SEVERAL_VALUES);
            record.MultiValue = 1;
            return;
        }
    }
}

void SetExifJob::ReadDateValue(SetExifValue& record)
{
    ReadValue(GetItem(0), record, nullptr, &record.time);
    for (int i = 1; i < GetItemCount(); ++i) {
        SYSTEMTIME other{};
        ReadValue(GetItem(i), record, nullptr, &other);
        if (!SameTime(other, record.time)) {
            record.MultiValue = 1;
            return;
        }
    }
}

// ---- The run

bool SetExifJob::CheckReadOnly(HWND owner, StepFunction step, void* data)
{
    for (int i = 0; i < GetItemCount(); ++i) {
        const DirEntryRefCountPtr entry = GetItem(i);
        files::FileFacts facts;
        if (entry && files::GetFileFacts(entry->GetPath(), &facts) == ERROR_SUCCESS && facts.readOnly) {
            if (MessageBoxRes(BatchModule(), owner, IDS_READ_ONLY_SELECTION, IDS_READ_ONLY_CAPTION, MB_YESNO) !=
                IDYES) {
                Aborted = 1;
                return false;
            }
            return true;
        }
        if (step && !step(data, 0))
            return false;
    }
    return true;
}

bool SetExifJob::WriteRecord(const DirEntryRefCountPtr& entry, const SetExifValue& record, const std::string& path)
{
    const MetadataField* field = Context ? Context->GetMetadataField(record.group, record.property) : nullptr;
    MetadataValue value;
    if (record.IsDate()) {
        FILETIME date{};
        if (!SystemTimeToFileTime(&record.time, &date))
            date = FILETIME{};
        value.SetDateTime(date, field);
    } else if (record.Numeric) {
        value.SetInteger(std::atoi(record.text.c_str()), field);
    } else {
        value.SetText(record.text, field);
    }
    files::FileFacts facts;
    const bool madeWritable = files::GetFileFacts(path, &facts) == ERROR_SUCCESS && facts.readOnly &&
                              files::SetReadOnly(path, false) == ERROR_SUCCESS;
    const bool written = entry->SetPropertyValue(record.group, record.property, value, kSetFileAndCatalogue) != 0;
    if (!written)
        AddFailure(path, BatchString(IDS_SET_FIELD_FAILED));
    if (madeWritable)
        files::SetFileMode(path, facts.mode);
    return written;
}

void SetExifJob::Execute(HWND owner, StepFunction step, void* data)
{
    if (!CheckReadOnly(owner, step, data))
        return;
    for (int i = 0; i < GetItemCount(); ++i) {
        if (step && !step(data, 1))
            return;
        const DirEntryRefCountPtr entry = GetItem(i);
        if (!entry)
            continue;
        const std::string path = entry->GetPath();
        bool written = false;
        for (const SetExifValue& record : Values)
            if (record.Enabled)
                written = WriteRecord(entry, record, path) || written;
        if (written && ModifiedFiles)
            ModifiedFiles->push_front(path);
    }
}

#pragma once
// The time stamp tool: one chosen stamp of every selected file (its last-write time, its
// creation time, its EXIF date or its catalogue date) is copied from another stamp of the same
// file, set to a picked date and time, moved so that the earliest file starts at a picked date
// and time, or shifted by a number of hours.
//
// Kinds of time: the file's own times are UTC; the EXIF date, the catalogue date, the picked
// time and "now" are local calendar times kept as FILETIMEs without a zone. A new value of the
// other kind is converted before it is written; a shift by hours never converts.
//
// Linux keeps a file's birth time but offers no way to set it: a new creation time goes into
// the entry's cache and the catalogue only, and reading it needs a file system that keeps it.
//
// Threads: user-interface thread only; the run pumps the event loop between its steps.

#include "batch/BatchJob.h"

#include <QImage>

class TimeStampJob : public BatchJob {
public:
    // The stamp that is changed (Source) and the stamps a new value may come from.
    enum : int { kLastWrite = 0, kCreated = 1, kExifDate = 2, kCatalogueDate = 3 };
    // Where the new value comes from (Destination).
    enum : int { kFromOtherStamp = 0, kPickedTime = 1, kNewStart = 2, kShiftByHours = 3 };
    // The stamp a new value is copied from (SyncTo).
    enum : int { kSyncCreated = 0, kSyncLastWrite = 1, kSyncNow = 2, kSyncExif = 3, kSyncCatalogue = 4 };
    // What reading a stamp, computing a new one or writing it ends with.
    enum : int { kDone = 0, kNoExifDate = 1, kNoCatalogueDate = 2, kNoCreationTime = 3, kExcluded = 4, kNoFile = 5 };

    TimeStampJob(IBrowser* browser, std::list<std::string>* modified, std::list<std::string>* created,
                 std::list<std::string>* deleted, const std::string& helpFile);
    ~TimeStampJob() override;

    // The wizard over the selection (files on optical drives left out); the settings are
    // written after Finish while SaveAsDefault is ticked. The sheet's result (0 without one).
    int Run(const std::string& keyPath, const std::string& picturesFolder, const CDirRefTable& selection);
    void LoadSettings(const std::string& keyPath, const CDirRefTable* items);
    void SaveSettings();

    // The run, called by the progress page: the step is called once before each step of both
    // passes (twice the item count) and answers false once the user cancelled.
    using StepFunction = bool (*)(void* data);
    void Execute(HWND owner, StepFunction step, void* data);

    // The item's stamp of the kind: kDone, kNoExifDate, kNoCatalogueDate, kNoCreationTime or
    // kNoFile.
    int ReadTimeStamp(const DirEntryRefCountPtr& item, FILETIME* out, int kind);
    // The item's new value by the destination; the earliest stamp of the selection serves a
    // new start. kDone or the reason reading failed.
    int ComputeNewTime(const DirEntryRefCountPtr& item, FILETIME* out, int destination, const FILETIME& earliest);
    // True when the new value of the run's settings is a UTC file time.
    bool NewValueIsFileTime() const;

    // Writers; each answers kDone or why it could not write.
    int SetModifiedTime(const DirEntryRefCountPtr& item, const FILETIME& value);
    int SetCreatedTime(const DirEntryRefCountPtr& item, const FILETIME& value);
    int SetExifDate(const DirEntryRefCountPtr& item, const FILETIME& value);
    int SetDatabaseDate(const DirEntryRefCountPtr& item, const FILETIME& value);

    int SkipOptions = 0;
    int SaveAsDefault = 1;
    int AutoClose = 0;
    std::string SettingsKey;
    int Source = kLastWrite;
    int Destination = kFromOtherStamp;
    int SyncTo = kSyncCreated;
    FILETIME SavedFileTime{};
    int Direction = 0;  // 0 later, 1 earlier
    int Hours = 1;
    int ReadOnlyDeclined = 0;
    QImage WatermarkBitmap;
    QImage HeaderBitmap;
    int NowCaptured = 0;

    // The local time of the run's first use of "now", shared by every item of that run.
    static SYSTEMTIME CurrentLocalTime;

private:
    int ChangeItem(const DirEntryRefCountPtr& item, const FILETIME& earliest);
    int WriteStamp(const DirEntryRefCountPtr& item, const FILETIME& value);
    bool FindEarliest(StepFunction step, void* data, FILETIME* earliest, int* readOnly);
    void ReportFailure(const std::string& path, int code);
};

#pragma once
// The set-EXIF tool: chosen values written into eleven EXIF fields of every selected picture
// (three dates, the pixel width and height, make, model, image description, artist, rights
// notice and user comment). The values page shows what the selection holds; a field whose
// files differ shows "(多值)" and changes only once the user confirms resetting it. Only
// fields the user changed are written.
//
// Threads: user-interface thread only; the run pumps the event loop between its steps.

#include "batch/BatchJob.h"

#include <QImage>

#include <array>

class QDateTimeEdit;
class QWidget;

struct SetExifValue {
    int group = -1;
    int property = -1;
    int MultiValue = 0;
    int Enabled = 0;
    QWidget* edit = nullptr;        // the values page's edit of a text or number field
    QDateTimeEdit* date = nullptr;  // its date-and-time picker of a date field
    std::string text;
    SYSTEMTIME time{};
    int Numeric = 0;

    bool IsDate() const { return property == 46 || property == 61 || property == 62; }
};

class SetExifJob : public BatchJob {
public:
    static constexpr int kFieldCount = 11;
    // The eleven fields in page order: control id, group, property, kind.
    enum Kind : int { kDate, kNumber, kText };
    struct FieldSpec {
        int control;
        int group;
        int property;
        Kind kind;
    };
    static const FieldSpec kFields[kFieldCount];

    SetExifJob(IBrowser* browser, std::list<std::string>* modified, std::list<std::string>* created,
               std::list<std::string>* deleted, const std::string& helpFile);
    ~SetExifJob() override;

    int Run(const std::string& keyPath, const std::string& picturesFolder, const CDirRefTable& selection);
    void LoadSettings(const std::string& keyPath);
    void SaveSettings();

    // The records as the values page begins them: group, property and kind; flags cleared.
    void ResetValues();
    // What the selection holds for a record: the first file's value, or "(多值)" with
    // MultiValue set once a file differs (texts compared without regard to case).
    void ReadTextValue(SetExifValue& value);
    void ReadDateValue(SetExifValue& value);
    // The record's display of a value: the formatted text; a date's local calendar time.
    bool ReadValue(const DirEntryRefCountPtr& entry, const SetExifValue& value, std::string* text,
                   SYSTEMTIME* time) const;

    // The run: kind 0 steps while read-only files are looked for, kind 1 before each file is
    // written; false once the user cancelled.
    using StepFunction = bool (*)(void* data, int kind);
    void Execute(HWND owner, StepFunction step, void* data);

    std::array<SetExifValue, kFieldCount> Values;
    int Aborted = 0;
    int AutoClose = 0;
    QImage WatermarkBitmap;
    QImage HeaderBitmap;
    std::string SettingsKey;

private:
    bool CheckReadOnly(HWND owner, StepFunction step, void* data);
    bool WriteRecord(const DirEntryRefCountPtr& entry, const SetExifValue& value, const std::string& path);
};

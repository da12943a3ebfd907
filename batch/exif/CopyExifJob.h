#pragma once
// The copy-EXIF tool: field values copied between the selected pictures' EXIF metadata and
// their catalogue fields, by an ordered list of mappings per direction (source field,
// destination field, replace or append). Keywords copied into the catalogue's keywords field
// are made in the keyword list when it lacks them.
//
// Threads: user-interface thread only; the copy pumps the event loop between its steps.

#include "batch/BatchJob.h"

#include <QImage>

#include <cstdint>
#include <vector>

class MetadataValue;
struct MetadataField;
namespace DataManager {
class CMetadataManager;
}

// One mapping, stored as 12 little-endian bytes: source id, destination id, append flag.
struct CFieldMapping {
    std::int32_t source = 0;
    std::int32_t destination = 0;
    std::int32_t append = 0;
    bool operator==(const CFieldMapping&) const = default;
};

// What the copy drives on its progress page.
class CopyExifProgress {
public:
    virtual ~CopyExifProgress() = default;
    // Check mode: one step per file while read-only files are looked for; copy mode: one step
    // per mapping of every file.
    virtual void SwitchMode(bool copy) = 0;
    // Called before each step; false once the user cancelled.
    virtual bool Step() = 0;
};

class CopyExifJob : public BatchJob {
public:
    // A copyable field: its id (also the string id of its name), group and property.
    struct Field {
        int id;
        int group;
        int property;
    };

    CopyExifJob(IBrowser* browser, std::list<std::string>* modified, std::list<std::string>* created,
                std::list<std::string>* deleted, const std::string& helpFile);
    ~CopyExifJob() override;

    int Run(const std::string& keyPath, const std::string& picturesFolder, const CDirRefTable& selection);
    void LoadSettings(const std::string& keyPath);
    void SaveSettings();
    void Execute(HWND owner, CopyExifProgress& progress);

    // Group and property of a copyable field; other ids leave both unchanged.
    static void ResolveField(int fieldId, int* group, int* property);
    static const Field* FindField(int fieldId);
    // The sources offered in a direction, in list order, and the destinations of a source.
    static std::vector<int> Sources(bool fromExif);
    static std::vector<int> Destinations(bool fromExif, int source);
    static bool IsDateProperty(int property);
    // The field's display name.
    static std::string FieldName(int fieldId);

    // The lines of a notes value joined by blanks.
    void FlattenNotes(MetadataValue& value, const MetadataField* field) const;
    // A keyword-list value of the keywords the text names (split at ",; "), each made in the
    // keyword list when it lacks it.
    bool BuildKeywordValue(const std::string& text, MetadataValue* value);

    int CopyFromExif = 1;
    std::vector<CFieldMapping> FromExifMappings;
    std::vector<CFieldMapping> ToExifMappings;
    std::vector<CFieldMapping> ActiveMappings;
    int SkipOptions = 0;
    int AutoClose = 0;
    int SaveAsDefault = 1;
    std::string SettingsKey;
    QImage WatermarkBitmap;
    QImage HeaderBitmap;

private:
    DataManager::CMetadataManager* Manager() const;
    bool AskAboutReadOnly(HWND owner, CopyExifProgress& progress);
    bool CopyOne(const DirEntryRefCountPtr& entry, const CFieldMapping& mapping, const std::string& path);
    bool MakeDestinationValue(const DirEntryRefCountPtr& entry, const CFieldMapping& mapping,
                              const MetadataValue& source, MetadataValue* out);
    bool WriteValue(const DirEntryRefCountPtr& entry, int group, int property, const MetadataValue& value,
                    const std::string& path);

    std::vector<CDBLookupListItemRec> keywords_;
};

// The mappings of a registry value: whole 12-byte records, the rest ignored.
std::vector<CFieldMapping> MappingsFromBytes(const BYTE* data, DWORD size);
std::vector<BYTE> MappingsToBytes(const std::vector<CFieldMapping>& mappings);

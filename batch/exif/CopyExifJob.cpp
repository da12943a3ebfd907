#include "batch/exif/CopyExifJob.h"

#include "batch/BatchResources.h"
#include "batch/exif/CopyExifPages.h"
#include "core/MetadataValue.h"
#include "core/RegKey.h"
#include "core/WindowUtils.h"
#include "datamanager/DataManagerContext.h"
#include "datamanager/metadata/MetadataManager.h"
#include "platform/files/Paths.h"

#include <algorithm>
#include <memory>

namespace {

constexpr int kCatalogueGroup = 2;
constexpr int kNotesProperty = 20;
constexpr int kKeywordsProperty = 22;

const CopyExifJob::Field kFields[] = {
    {1188, 2, 18}, {1189, 2, 19}, {1190, 2, 20}, {1191, 2, 17}, {1192, 2, 21}, {1193, 2, 22},
    {1496, 2, 23}, {35005, 8, 38}, {35006, 7, 39}, {35007, 7, 40}, {35013, 7, 46}, {35014, 8, 47},
    {35020, 8, 53}, {35028, 8, 61}, {35029, 8, 62}, {35043, 8, 76},
};

const std::vector<int> kFromExifSources = {35005, 35014, 35020, 35043, 35006, 35007, 35028, 35029, 35013};
const std::vector<int> kFromExifTextDestinations = {1189, 1190, 1191, 1193};
const std::vector<int> kFromExifDateDestinations = {1188, 1189, 1190, 1191};
const std::vector<int> kToExifSources = {1189, 1191, 1190, 1188, 1193, 1192, 1496};
const std::vector<int> kToExifDateDestinations = {35013, 35028, 35029, 35006, 35007, 35043, 35005, 35014, 35020};
const std::vector<int> kToExifTextDestinations = {35006, 35007, 35043, 35005, 35014, 35020};

constexpr char kSkipOptions[] = "BatchCopyExifSkipOptions";
constexpr char kAutoClose[] = "BatchCopyExifAutoClose";
constexpr char kCopyFromExif[] = "BatchCopyExifCopyFromExif";
constexpr char kFromExifMappings[] = "BatchCopyExifFromExifFieldMappings";
constexpr char kToExifMappings[] = "BatchCopyExifToExifFieldMappings";

std::int32_t ReadInt32(const BYTE* at)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
                                     static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24);
}

void WriteInt32(std::vector<BYTE>& out, std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<BYTE>(bits >> shift));
}

std::vector<CFieldMapping> ReadMappings(RegKey& key, const char* name)
{
    DWORD size = 0;
    std::unique_ptr<BYTE[]> data(key.ReadValueAlloc(name, &size));
    return data ? MappingsFromBytes(data.get(), size) : std::vector<CFieldMapping>();
}

// The pieces of a text between any of the separators, empty ones left out.
std::vector<std::string> Split(const std::string& text, const char* separators)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = text.find_first_of(separators, start);
        const std::string piece = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!piece.empty())
            pieces.push_back(piece);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return pieces;
}

} // namespace

std::vector<CFieldMapping> MappingsFromBytes(const BYTE* data, DWORD size)
{
    std::vector<CFieldMapping> mappings;
    for (DWORD at = 0; data && at + 12 <= size; at += 12)
        mappings.push_back({ReadInt32(data + at), ReadInt32(data + at + 4), ReadInt32(data + at + 8)});
    return mappings;
}

std::vector<BYTE> MappingsToBytes(const std::vector<CFieldMapping>& mappings)
{
    std::vector<BYTE> out;
    for (const CFieldMapping& m : mappings) {
        WriteInt32(out, m.source);
        WriteInt32(out, m.destination);
        WriteInt32(out, m.append);
    }
    return out;
}

CopyExifJob::CopyExifJob(IBrowser* browser, std::list<std::string>* modified, std::list<std::string>* created,
                         std::list<std::string>* deleted, const std::string& helpFile)
    : BatchJob(browser, modified, created, deleted, helpFile), WatermarkBitmap(LoadBatchBitmap(IDB_BATCH_WATERMARK)),
      HeaderBitmap(LoadBatchBitmap(IDB_BATCH_HEADER))
{
}

CopyExifJob::~CopyExifJob() = default;

// ---- Fields

const CopyExifJob::Field* CopyExifJob::FindField(int fieldId)
{
    for (const Field& field : kFields)
        if (field.id == fieldId)
            return &field;
    return nullptr;
}

void CopyExifJob::ResolveField(int fieldId, int* group, int* property)
{
    if (const Field* field = FindField(fieldId)) {
        *group = field->group;
        *property = field->property;
    }
}

std::vector<int> CopyExifJob::Sources(bool fromExif)
{
    return fromExif ? kFromExifSources : kToExifSources;
}

bool CopyExifJob::IsDateProperty(int property)
{
    return property == 18 || property == 46 || property == 61 || property == 62;
}

std::vector<int> CopyExifJob::Destinations(bool fromExif, int source)
{
    const Field* field = FindField(source);
    if (!field)
        return {};
    if (fromExif)
        return IsDateProperty(field->property) ? kFromExifDateDestinations : kFromExifTextDestinations;
    return field->property == 18 ? kToExifDateDestinations : kToExifTextDestinations;
}

std::string CopyExifJob::FieldName(int fieldId)
{
    return BatchString(static_cast<UINT>(fieldId));
}

// ---- Settings

void CopyExifJob::LoadSettings(const std::string& keyPath)
{
    SaveAsDefault = 1;
    SettingsKey = keyPath;
    RegKey key;
    key.Open(HKEY_CURRENT_USER, keyPath.c_str());
    SkipOptions = static_cast<int>(key.ReadDword(kSkipOptions, 0));
    AutoClose = static_cast<int>(key.ReadDword(kAutoClose, 0));
    CopyFromExif = static_cast<int>(key.ReadDword(kCopyFromExif, 1));
    FromExifMappings = ReadMappings(key, kFromExifMappings);
    ToExifMappings = ReadMappings(key, kToExifMappings);
}

void CopyExifJob::SaveSettings()
{
    if (!SaveAsDefault)
        return;
    RegKey key;
    key.Open(HKEY_CURRENT_USER, SettingsKey.c_str());
    key.WriteDword(kSkipOptions, static_cast<DWORD>(SkipOptions));
    key.WriteDword(kAutoClose, static_cast<DWORD>(AutoClose));
    key.WriteDword(kCopyFromExif, static_cast<DWORD>(CopyFromExif));
    const std::vector<BYTE> block = MappingsToBytes(ActiveMappings);
    key.WriteBinary(CopyFromExif ? kFromExifMappings : kToExifMappings, block.data(), static_cast<DWORD>(block.size()));
}

int CopyExifJob::Run(const std::string& keyPath, const std::string&, const CDirRefTable& selection)
{
    SetSelection(&selection);
    LoadSettings(keyPath);
    CopyExifWizard wizard(*this);
    const int result = wizard.sheet->DoModal();
    if (result == ID_WIZFINISH)
        SaveSettings();
    SetSelection(nullptr);
    return result;
}

// ---- Values

DataManager::CMetadataManager* CopyExifJob::Manager() const
{
    auto* context = dynamic_cast<DataManager::CDataManagerContext*>(Context);
    return context ? context->GetMetadataManager() : nullptr;
}

// Lines end in "\r\n" or in "\n" alone; either way the line break becomes one blank.
void CopyExifJob::FlattenNotes(MetadataValue& value, const MetadataField* field) const
{
    std::string text;
    value.Format(&text);
    std::string flat;
    for (std::string& piece : Split(text, "\n")) {
        if (piece.back() == '\r')
            piece.pop_back();
        if (piece.empty())
            continue;
        if (!flat.empty())
            flat += ' ';
        flat += piece;
    }
    if (!flat.empty())
        value.SetText(flat, field);
}

bool CopyExifJob::BuildKeywordValue(const std::string& text, MetadataValue* value)
{
    DataManager::CMetadataManager* manager = Manager();
    if (!manager)
        return false;
    std::vector<std::int64_t> taken;
    for (const std::string& keyword : Split(text, ",; ")) {
        auto found = std::find_if(keywords_.begin(), keywords_.end(),
                                  [&](const CDBLookupListItemRec& item) { return item.value == keyword; });
        std::int64_t id = 0;
        if (found != keywords_.end()) {
            id = found->itemId;
        } else {
            manager->AddLookupListItem(keyword, &id);
            keywords_.clear();
            manager->GetLookupListItems(&keywords_);
        }
        if (id != 0 && std::find(taken.begin(), taken.end(), id) == taken.end())
            taken.push_back(id);
    }
    LookupItemList items;
    for (std::int64_t id : taken) {
        auto item = std::find_if(keywords_.begin(), keywords_.end(),
                                 [id](const CDBLookupListItemRec& i) { return i.itemId == id; });
        if (item != keywords_.end())
            items.push_back(*item);
    }
    return value->SetBuffer(items, manager->GetField(kKeywordsProperty));
}

// The value as the destination field holds it: a date stays a date, everything else arrives
// as its text (appended to the destination's own text where the mapping says so).
bool CopyExifJob::MakeDestinationValue(const DirEntryRefCountPtr& entry, const CFieldMapping& mapping,
                                       const MetadataValue& source, MetadataValue* out)
{
    int group = -1, property = -1;
    ResolveField(mapping.destination, &group, &property);
    const MetadataField* field = Context ? Context->GetMetadataField(group, property) : nullptr;
    if (IsDateProperty(property)) {
        FILETIME date{};
        return source.GetDateTime(&date) && out->SetDateTime(date, field);
    }
    std::string text;
    source.Format(&text);
    if (mapping.append) {
        MetadataValue current;
        std::string now;
        if (entry->GetPropertyValue(group, property, &current, kLoadCatalogueThenSource) && current.Format(&now) &&
            !now.empty())
            text = now + " " + text;
    }
    if (property == kKeywordsProperty)
        return BuildKeywordValue(text, out);
    return out->SetText(text, field);
}

// A read-only file is writable for the time of the write only, and keeps its exact mode.
bool CopyExifJob::WriteValue(const DirEntryRefCountPtr& entry, int group, int property, const MetadataValue& value,
                             const std::string& path)
{
    files::FileFacts facts;
    const bool madeWritable = files::GetFileFacts(path, &facts) == ERROR_SUCCESS && facts.readOnly &&
                              files::SetReadOnly(path, false) == ERROR_SUCCESS;
    const bool written = entry->SetPropertyValue(group, property, value, kSetFileAndCatalogue) != 0;
    if (!written)
        AddFailure(path, BatchString(IDS_SET_FIELD_FAILED));
    if (madeWritable)
        files::SetFileMode(path, facts.mode);
    return written;
}

bool CopyExifJob::CopyOne(const DirEntryRefCountPtr& entry, const CFieldMapping& mapping, const std::string& path)
{
    int sourceGroup = -1, sourceProperty = -1;
    ResolveField(mapping.source, &sourceGroup, &sourceProperty);
    MetadataValue source;
    if (!entry->GetPropertyValue(sourceGroup, sourceProperty, &source, kLoadCatalogueThenSource)) {
        AddFailure(path, BatchString(IDS_GET_FIELD_FAILED));
        return false;
    }
    if (sourceProperty == kNotesProperty)
        FlattenNotes(source, Context ? Context->GetMetadataField(kCatalogueGroup, kNotesProperty) : nullptr);
    MetadataValue value;
    int group = -1, property = -1;
    ResolveField(mapping.destination, &group, &property);
    if (!MakeDestinationValue(entry, mapping, source, &value)) {
        AddFailure(path, BatchString(IDS_SET_FIELD_FAILED));
        return false;
    }
    return WriteValue(entry, group, property, value, path);
}

bool CopyExifJob::AskAboutReadOnly(HWND owner, CopyExifProgress& progress)
{
    for (int i = 0; i < GetItemCount(); ++i) {
        if (!progress.Step())
            return false;
        const DirEntryRefCountPtr entry = GetItem(i);
        files::FileFacts facts;
        if (entry && files::GetFileFacts(entry->GetPath(), &facts) == ERROR_SUCCESS && facts.readOnly)
            return MessageBoxRes(BatchModule(), owner, IDS_READ_ONLY_SELECTION, IDS_READ_ONLY_CAPTION, MB_YESNO) ==
                   IDYES;
    }
    return true;
}

void CopyExifJob::Execute(HWND owner, CopyExifProgress& progress)
{
    progress.SwitchMode(false);
    if (!CopyFromExif && !AskAboutReadOnly(owner, progress))
        return;
    progress.SwitchMode(true);
    keywords_.clear();
    if (DataManager::CMetadataManager* manager = Manager())
        manager->GetLookupListItems(&keywords_);
    for (int i = 0; i < GetItemCount(); ++i) {
        const DirEntryRefCountPtr entry = GetItem(i);
        const std::string path = entry ? entry->GetPath() : std::string();
        bool changed = false;
        for (const CFieldMapping& mapping : ActiveMappings) {
            if (!progress.Step())
                return;
            if (!entry || mapping.source == 0 || mapping.destination == 0)
                continue;
            changed = CopyOne(entry, mapping, path) || changed;
        }
        if (changed && ModifiedFiles)
            ModifiedFiles->push_front(path);
    }
    keywords_.clear();
}

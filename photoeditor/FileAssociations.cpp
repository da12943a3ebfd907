#include "photoeditor/FileAssociations.h"

#include "core/RegKey.h"
#include "photoeditor/Settings.h"
#include "photoeditor/Utilities.h"
#include "platform/shell/Associations.h"
#include "platform/shell/Autostart.h"
#include "plugins/host/PlugInManager.h"

#include <QMimeDatabase>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <set>
#include <strings.h>

namespace {

constexpr char kDefaultsGroup[] = "[Default Applications]";
constexpr char kAddedGroup[] = "[Added Associations]";
constexpr char kOurLine[] = "QORPhotoEditor3.desktop;";
constexpr char kEditActionName[] = "以 QOR Photo Editor 編輯";

AssociationDialogRunner dialogRunner;

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string PreviousDefaultsPath()
{
    return std::string(kPhotoEditorSettingsPath) + "\\" + kPreviousDefaultsKey;
}

// The ids of a list value ("a.desktop;b.desktop;").
std::vector<std::string> SplitIds(const std::string& value)
{
    std::vector<std::string> ids;
    std::size_t start = 0;
    while (start <= value.size()) {
        std::size_t stop = value.find(';', start);
        if (stop == std::string::npos)
            stop = value.size();
        std::string id = value.substr(start, stop - start);
        id.erase(0, id.find_first_not_of(" \t"));
        id.erase(id.find_last_not_of(" \t") + 1);
        if (!id.empty())
            ids.push_back(id);
        start = stop + 1;
    }
    return ids;
}

bool UserLineIsOurs(const std::string& mimeType)
{
    std::string value;
    if (!shell::UserAssociationLine(kDefaultsGroup, mimeType, &value))
        return false;
    const std::vector<std::string> ids = SplitIds(value);
    return !ids.empty() && ids.front() == kPhotoEditorDesktopId;
}

// Keeps the user's line of the type as it is before the program takes it; an older record
// stays, as it holds what was there before the program's first association.
void KeepPreviousLine(RegKey& key, const std::string& mimeType)
{
    std::unique_ptr<char[]> kept(key.ReadString(mimeType.c_str()));
    if (kept)
        return;
    std::string value;
    const std::string record =
        shell::UserAssociationLine(kDefaultsGroup, mimeType, &value) ? "line:" + value : std::string("none");
    key.WriteString(mimeType.c_str(), record.c_str());
}

// Puts back the user's line kept for the type, but only over the line the program wrote.
LONG RestorePreviousLine(RegKey& key, const std::string& mimeType)
{
    LONG status = ERROR_SUCCESS;
    if (UserLineIsOurs(mimeType)) {
        std::unique_ptr<char[]> kept(key.ReadString(mimeType.c_str()));
        const std::string record = kept ? kept.get() : "none";
        if (record.compare(0, 5, "line:") == 0) {
            const std::string value = record.substr(5);
            const std::vector<std::string> ids = SplitIds(value);
            // A kept line that named the program itself would take the type again.
            status = !ids.empty() && ids.front() == kPhotoEditorDesktopId
                         ? shell::SetUserAssociationLine(kDefaultsGroup, mimeType, nullptr)
                         : shell::SetUserAssociationLine(kDefaultsGroup, mimeType, &value);
        } else {
            status = shell::SetUserAssociationLine(kDefaultsGroup, mimeType, nullptr);
        }
    }
    key.DeleteValue(mimeType.c_str());
    return status;
}

// The program's id in the type's [Added Associations] line, or out of it; the line's other
// ids stay in their order.
LONG SetEditOffer(const std::string& mimeType, bool offer)
{
    std::string value;
    const bool hasLine = shell::UserAssociationLine(kAddedGroup, mimeType, &value);
    std::vector<std::string> ids = hasLine ? SplitIds(value) : std::vector<std::string>();
    const bool listed = std::find(ids.begin(), ids.end(), kPhotoEditorDesktopId) != ids.end();
    if (offer == listed)
        return ERROR_SUCCESS;
    if (offer) {
        std::string next = value;
        if (!next.empty() && next.back() != ';')
            next += ';';
        next += kOurLine;
        return shell::SetUserAssociationLine(kAddedGroup, mimeType, &next);
    }
    ids.erase(std::remove(ids.begin(), ids.end(), kPhotoEditorDesktopId), ids.end());
    if (ids.empty())
        return shell::SetUserAssociationLine(kAddedGroup, mimeType, nullptr);
    std::string next;
    for (const std::string& id : ids)
        next += id + ";";
    return shell::SetUserAssociationLine(kAddedGroup, mimeType, &next);
}

// The types the association list may offer: the pieces of the text, lower case.
std::vector<std::string> TypedExtensions(const std::string& text)
{
    std::vector<std::string> pieces;
    std::string piece;
    for (const char c : Lower(text) + " ") {
        if (c == ' ' || c == '.' || c == '\t' || c == ',' || c == ';') {
            if (!piece.empty())
                pieces.push_back(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    return pieces;
}

bool IsPlainExtension(const std::string& extension)
{
    return !extension.empty() && extension.size() <= 16 &&
           std::all_of(extension.begin(), extension.end(),
                       [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '-'; });
}

} // namespace

int FileTypeTable::Insert(FileType record)
{
    auto at = std::upper_bound(records_.begin(), records_.end(), record, [](const FileType& a, const FileType& b) {
        return strcasecmp(a.extension.c_str(), b.extension.c_str()) < 0;
    });
    const auto index = at - records_.begin();
    records_.insert(at, std::move(record));
    return static_cast<int>(index);
}

FileType* FileTypeTable::Find(const std::string& extension)
{
    return const_cast<FileType*>(static_cast<const FileTypeTable*>(this)->Find(extension));
}

const FileType* FileTypeTable::Find(const std::string& extension) const
{
    auto at =
        std::lower_bound(records_.begin(), records_.end(), extension, [](const FileType& a, const std::string& b) {
            return strcasecmp(a.extension.c_str(), b.c_str()) < 0;
        });
    return at != records_.end() && strcasecmp(at->extension.c_str(), extension.c_str()) == 0 ? &*at : nullptr;
}

void FileTypeTable::Remove(const FileType* record)
{
    records_.erase(
        std::remove_if(records_.begin(), records_.end(), [record](const FileType& r) { return &r == record; }),
        records_.end());
}

std::vector<DecoderFormat> DecoderFormatsOf(PlugInManager& manager)
{
    std::vector<DecoderFormat> formats;
    Table<ID_PlugIn> decoders;
    manager.GetDecoders(decoders);
    for (std::int32_t i = 0; i < decoders.GetCount(); ++i) {
        ID_PlugIn* decoder = decoders[i];
        if (!decoder || !decoder->IsEnabled())
            continue;
        int count = 0;
        const IDP_FormatInfoS* records = decoder->GetFormats(&count);
        for (int f = 0; records && f < count; ++f) {
            const IDP_FormatInfoS& record = records[f];
            if (record.flags & 1)
                continue;
            DecoderFormat format;
            format.shortName = std::string(record.shortName, strnlen(record.shortName, sizeof record.shortName));
            std::transform(format.shortName.begin(), format.shortName.end(), format.shortName.begin(),
                           [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
            format.longName = std::string(record.longName, strnlen(record.longName, sizeof record.longName));
            // The list ends with an empty name; a list longer than any plug-in's is cut.
            const char* extension = record.extensions;
            for (int n = 0; extension && *extension && n < 64; ++n) {
                const std::size_t length = strnlen(extension, 32);
                format.extensions.push_back(Lower(std::string(extension, length)));
                extension += length + 1;
            }
            // Image sequences are never associated.
            format.extensions.erase(std::remove(format.extensions.begin(), format.extensions.end(), "qsx"),
                                    format.extensions.end());
            if (!format.extensions.empty())
                formats.push_back(std::move(format));
        }
    }
    return formats;
}

std::string MimeTypeOfExtension(const std::string& extension)
{
    if (!IsPlainExtension(extension))
        return "";
    const QMimeDatabase database;
    const QList<QMimeType> types = database.mimeTypesForFileName(QString::fromStdString("file." + extension));
    return types.isEmpty() ? "" : types.front().name().toStdString();
}

void BuildFileTypeTable(FileTypeTable& table, const std::vector<DecoderFormat>& formats)
{
    table.Clear();
    for (const DecoderFormat& format : formats) {
        for (const std::string& extension : format.extensions) {
            FileType* record = table.Find(extension);
            if (!record) {
                FileType fresh;
                fresh.extension = Lower(extension);
                const int index = table.Insert(std::move(fresh));
                record = &table.Records()[static_cast<std::size_t>(index)];
            }
            record->plugInFormat = 1;
            record->offered = 1;
        }
    }
    for (FileType& record : table.Records())
        record.mimeType = MimeTypeOfExtension(record.extension);

    // The types the program holds but no decoder lists join as offered.
    const QMimeDatabase database;
    for (const std::string& type : shell::UserTypesListing(kDefaultsGroup, kPhotoEditorDesktopId)) {
        const QMimeType mime = database.mimeTypeForName(QString::fromStdString(type));
        for (const QString& suffix : mime.suffixes()) {
            const std::string extension = Lower(suffix.toStdString());
            if (!IsPlainExtension(extension) || table.Find(extension))
                continue;
            FileType fresh;
            fresh.extension = extension;
            fresh.offered = 1;
            fresh.mimeType = MimeTypeOfExtension(extension);
            table.Insert(std::move(fresh));
        }
    }

    for (FileType& record : table.Records()) {
        if (record.mimeType.empty())
            continue;
        const std::string owner = shell::DefaultApplicationFor(record.mimeType);
        record.registered = owner.empty() ? 0 : 1;
        record.ours = owner == kPhotoEditorDesktopId && shell::HasApplicationEntry(kPhotoEditorDesktopId) ? 1 : 0;
        record.chosen = UserLineIsOurs(record.mimeType) ? 1 : 0;
        record.associate = record.ours;
    }
    if (FileType* sequences = table.Find("qsx"))
        table.Remove(sequences);
}

int RegisterFileTypes(const FileTypeTable& table, const std::string& programPath)
{
    // Several extensions may share a type ("jpg", "jpeg"): the type is wanted when one of them is.
    std::map<std::string, bool> wanted;
    std::map<std::string, bool> editOffer;
    int failed = 0;
    for (const FileType& record : table.Records()) {
        if (record.mimeType.empty()) {
            failed += record.associate ? 1 : 0;
            continue;
        }
        wanted[record.mimeType] = wanted[record.mimeType] || record.associate;
        editOffer[record.mimeType] =
            editOffer[record.mimeType] || (record.offered && (record.plugInFormat || record.associate));
    }
    RegKey kept;
    kept.Open(HKEY_CURRENT_USER, PreviousDefaultsPath().c_str());
    std::vector<std::string> entryTypes;
    for (const auto& [type, want] : wanted) {
        LONG status = ERROR_SUCCESS;
        if (want) {
            if (!UserLineIsOurs(type)) {
                KeepPreviousLine(kept, type);
                const std::string line = kOurLine;
                status = shell::SetUserAssociationLine(kDefaultsGroup, type, &line);
            }
        } else {
            status = RestorePreviousLine(kept, type);
        }
        if (status == ERROR_SUCCESS)
            status = SetEditOffer(type, editOffer[type]);
        failed += status == ERROR_SUCCESS ? 0 : 1;
        if (want || editOffer[type])
            entryTypes.push_back(type);
    }
    const std::vector<shell::DesktopAction> actions = {
        {"Edit", kEditActionName, shell::QuoteExecArgument(programPath) + " %F"}};
    if (shell::WriteApplicationEntry(kPhotoEditorDesktopId, kPhotoEditorProductName, programPath, entryTypes, "",
                                     actions) != ERROR_SUCCESS)
        ++failed;
    shell::RefreshUserAssociations();
    return failed;
}

void ApplyAssociationChoices(FileTypeTable& table, const std::vector<DecoderFormat>& formats,
                             const AssociationChoices& choices)
{
    for (std::size_t i = 0; i < formats.size(); ++i) {
        const bool ticked = i < choices.ticked.size() && choices.ticked[i];
        for (const std::string& extension : formats[i].extensions)
            if (FileType* record = table.Find(extension))
                record->associate = ticked ? 1 : 0;
    }
    for (FileType& record : table.Records())
        if (record.offered && !record.plugInFormat)
            record.associate = 0;
    if (!choices.other)
        return;
    for (const std::string& extension : TypedExtensions(choices.otherText)) {
        if (!IsPlainExtension(extension) || extension == "qsx")
            continue;
        FileType* record = table.Find(extension);
        if (!record) {
            FileType fresh;
            fresh.extension = extension;
            fresh.mimeType = MimeTypeOfExtension(extension);
            const int index = table.Insert(std::move(fresh));
            record = &table.Records()[static_cast<std::size_t>(index)];
        }
        record->offered = 1;
        record->associate = 1;
    }
}

AssociationChoices InitialAssociationChoices(const FileTypeTable& table, const std::vector<DecoderFormat>& formats)
{
    AssociationChoices choices;
    for (const DecoderFormat& format : formats) {
        bool all = !format.extensions.empty();
        for (const std::string& extension : format.extensions) {
            const FileType* record = table.Find(extension);
            all = all && record && record->associate;
        }
        choices.ticked.push_back(all);
    }
    for (const FileType& record : table.Records())
        if (record.offered && !record.plugInFormat && record.associate)
            choices.otherText += record.extension + " ";
    choices.other = !choices.otherText.empty();
    return choices;
}

void SetAssociationDialogRunner(AssociationDialogRunner runner)
{
    dialogRunner = std::move(runner);
}

int SetFileAssociations(const std::vector<DecoderFormat>& formats, QWidget* owner, int flags,
                        const std::string& programPath)
{
    FileTypeTable table;
    BuildFileTypeTable(table, formats);
    for (FileType& record : table.Records()) {
        if (flags & 2)
            record.associate |= (!record.registered || record.chosen) ? 1 : 0;
        if (flags & 4)
            record.associate = 1;
    }
    if (flags & 1) {
        AssociationChoices choices = InitialAssociationChoices(table, formats);
        if (!(dialogRunner ? dialogRunner : AssociationDialogRunner(RunFileTypesDialog))(owner, formats, choices))
            return 0;
        ApplyAssociationChoices(table, formats, choices);
    }
    RegisterFileTypes(table, programPath);
    return 1;
}

void RemoveFileAssociations()
{
    RegKey kept;
    kept.Open(HKEY_CURRENT_USER, PreviousDefaultsPath().c_str());
    std::set<std::string> types;
    for (const std::string& type : shell::UserTypesListing(kDefaultsGroup, kPhotoEditorDesktopId))
        types.insert(type);
    StringTable names;
    names.SetOwnsItems(true);
    if (kept.ListValueNames(names) == ERROR_SUCCESS)
        for (std::int32_t i = 0; i < names.GetCount(); ++i)
            if (names[i])
                types.insert(names[i]);
    for (const std::string& type : types)
        RestorePreviousLine(kept, type);
    // Every edit offer: the ids the program added, whatever type they were added for.
    for (const std::string& type : shell::UserTypesListing(kAddedGroup, kPhotoEditorDesktopId, true))
        SetEditOffer(type, false);
    kept.Close();
    DeleteRegistryKeyTree(HKEY_CURRENT_USER, PreviousDefaultsPath().c_str());
    shell::RemoveUserApplicationEntry(kPhotoEditorDesktopId);
    shell::RefreshUserAssociations();
}

// The fields of a new catalogue's Asset family: the Asset columns with their field rows, the nine
// side tables with the fields of picture metadata, and the seventeen property groups that the
// fields join; and the creation of the family's files from them.

#include "catalogue/tables/AssetTable.h"
#include "catalogue/tables/ExifLists.h"
#include "catalogue/tables/TableResources.h"

#include <string>
#include <vector>

namespace {

// The property groups by CLIENT_ID; their names are stored as they stand.
enum Group : int {
    kNoGroup = 0,
    kFileProperties = 1,
    kDatabaseInfo = 2,
    kImageAttributes = 3,
    kMultimedia = 5,
    kExifFileInfo = 6,
    kExifCameraInfo = 7,
    kExifImageInfo = 8,
    kExifGpsInfo = 9,
    kExifUnknown = 12,
    kCanonNotes = 13,
    kCasioNotes = 14,
    kOlympusNotes = 15,
    kNikonNotes = 16,
    kFujiNotes = 17,
};

const char* const kGroupNames[CDBAssetTable::kPropertyGroupCount] = {
    "File Properties",        "QOR Database Info",      "Image Attributes",         "General Exif Data",
    "Multimedia Attributes",  "Exif File Info",         "Exif Camera Info",         "Exif Image Info",
    "Exif GPS Info",          "Exif Thumbnail Info",    "Exif Maker Notes",         "Exif Unknown",
    "Exif Canon Maker Notes", "Exif Casio Maker Notes", "Exif Olympus Maker Notes", "Exif Nikon Maker Notes",
    "Exif Fuji Maker Notes",
};

// The lookup list whose items a field's values are.
enum class ListKind { None, ImageType, Rating, Keyword, MediaType, Named };

struct FieldDef {
    const char* column; // an Asset column; null for a side-table field, named by its row
    int client;
    int dataType;
    std::string text;
    int group;
    bool indexed = false;
    int size = 0;
    ListKind list = ListKind::None;
};

const char* const kNameColumn = "NAME";
const char* const kIdColumn = "ASSET_ID";

// The Asset columns after NAME, in file order, then KEYWORDS, which has no column.
std::vector<FieldDef> AssetFields()
{
    return {
        {"FOLDER_ID", 0, DBTV_INT64_1, "Containing Folder ID", kNoGroup, false, 8},
        {"FILE_TP_ID", 1, DBTV_INT64_1, "File Type ID", kNoGroup, false, 8},
        {"SIZE", 8, DBTV_DOUBLE, "Size", kFileProperties},
        {"WIDTH", 29, DBTV_INT32, "Width", kImageAttributes},
        {"HEIGHT", 26, DBTV_INT32, "Height", kImageAttributes},
        {"BPP", 24, DBTV_INT32, "Bits Per Pixel", kImageAttributes},
        {"IMAGE_TYPE", 28, DBTV_INT64, "Image Type", kImageAttributes, true, 0, ListKind::ImageType},
        {"NUM_PAGES", 27, DBTV_INT32, "Number of Pages", kImageAttributes},
        {"ISREADONLY", 13, DBTV_BOOL, "Is Read-Only", kFileProperties},
        {"ISHIDDEN", 14, DBTV_BOOL, "Is Hidden", kFileProperties},
        {"HASASAUDIO", 15, DBTV_BOOL, "Has Associated Audio", kFileProperties},
        {"HASEMCPROF", 16, DBTV_BOOL, "Has Embedded Color Profile", kFileProperties},
        {"HASEXIFSCN", 0, DBTV_BOOL, "EXIF Data Has Been Scanned", kNoGroup},
        {"SORT_ORDER", 2, DBTV_INT32, "Sort Order", kDatabaseInfo, true},
        {"CAPTION", 19, DBTV_MEMO_TEXT, "Title", kDatabaseInfo},
        {"RATING", 21, DBTV_INT32, "Rating", kDatabaseInfo, true, 0, ListKind::Rating},
        {"NOTES", 20, DBTV_MEMO_TEXT, "Notes", kDatabaseInfo},
        {"AUTHOR", 17, DBTV_MEMO_TEXT, "Author", kDatabaseInfo},
        {"FTMODIFIED", 10, DBTV_DATE, "File Modified Time", kFileProperties, true},
        {"FTCREATED", 11, DBTV_DATE, "File Created Time", kFileProperties, true},
        {"FTACCESSED", 12, DBTV_DATE, "File Accessed Time", kFileProperties, true},
        {"QORDATE", 18, DBTV_DATE, "Lumvex Date", kDatabaseInfo, true},
        {"EXIFDATE", 61, DBTV_DATE, "EXIF Date", kExifImageInfo, true},
        {"LMTSCNCMPL", 0, DBTV_DATE, "Latest Modification Time (Internal Field)", kNoGroup},
        {"RECCREDATE", 0, DBTV_DATE, "Record Creation Date (Internal Field)", kNoGroup, true},
        {"CRC", 3, DBTV_INT32, "CRC", kDatabaseInfo},
        {"ATTRS", 25, DBTV_INT32, "Attributes", kImageAttributes},
        {"KEYWORDS", 22, DBTV_ID_LIST, TableString(IDS_KEYWORDS_FIELD, ""), kDatabaseInfo, false, 0, ListKind::Keyword},
    };
}

// An enumerated camera field is named by its lookup list's string, by which the LookupListItem
// table finds the list to fill it.
FieldDef Side(int client, int dataType, const std::string& text, int group, bool indexed = false, int size = 0)
{
    return {nullptr, client,  dataType, text,
            group,   indexed, size,     dataType == DBTV_INT64 ? ListKind::Named : ListKind::None};
}

std::vector<FieldDef> AssetExifFields()
{
    return {
        Side(34, DBTV_MEMO_TEXT, "EXIF Title", kExifFileInfo),
        Side(35, DBTV_MEMO_TEXT, "EXIF Keywords", kExifFileInfo),
        Side(36, DBTV_MEMO_TEXT, "EXIF Page Number", kExifFileInfo),
        Side(37, DBTV_MEMO_TEXT, "Exif Comment", kExifFileInfo),
        Side(39, DBTV_MEMO_TEXT, "Make", kExifCameraInfo),
        Side(40, DBTV_MEMO_TEXT, "Model", kExifCameraInfo),
        Side(41, DBTV_INT64, ExifListText(IDS_LIST_ORIENTATION), kExifCameraInfo),
        Side(42, DBTV_RATIONAL, "X Resolution", kExifCameraInfo),
        Side(43, DBTV_RATIONAL, "Y Resolution", kExifCameraInfo),
        Side(44, DBTV_INT64, ExifListText(IDS_LIST_RESOLUTION_UNIT), kExifCameraInfo),
        Side(45, DBTV_MEMO_TEXT, "Software", kExifCameraInfo),
        Side(49, DBTV_MEMO_TEXT, "Primary Chromaticities", kExifCameraInfo),
        Side(50, DBTV_MEMO_TEXT, "YCbCr Coefficients", kExifCameraInfo),
        Side(51, DBTV_INT64, ExifListText(IDS_LIST_YCBCR_POSITIONING), kExifCameraInfo),
        Side(52, DBTV_MEMO_TEXT, "Reference Black White", kExifCameraInfo),
        Side(60, DBTV_MEMO_TEXT, "EXIF Version", kExifUnknown),
        Side(75, DBTV_MEMO_TEXT, "Maker Note", kExifUnknown),
        Side(80, DBTV_MEMO_TEXT, "FlashPix Version", kExifUnknown),
        Side(94, DBTV_INT64, ExifListText(IDS_LIST_FILE_SOURCE), kExifUnknown),
    };
}

std::vector<FieldDef> ExifImageFields()
{
    const int g = kExifImageInfo;
    return {
        Side(38, DBTV_MEMO_TEXT, "Image Description", g),
        Side(47, DBTV_MEMO_TEXT, "Artist", g),
        Side(48, DBTV_MEMO_TEXT, "White Point", g),
        Side(53, DBTV_MEMO_TEXT, "Copyright", g),
        Side(54, DBTV_RATIONAL, "Exposure Time", g),
        Side(55, DBTV_RATIONAL, "F Number", g),
        Side(56, DBTV_INT64, ExifListText(IDS_LIST_EXPOSURE_PROGRAM), g),
        Side(57, DBTV_MEMO_TEXT, "Spectral Sensitivity", g),
        Side(58, DBTV_INT32, "ISO Speed Rating", g),
        Side(59, DBTV_MEMO_TEXT, "Opto-Electronic Conversion Factor", g),
        Side(46, DBTV_DATE, "Creation Date and Time", g, true),
        Side(62, DBTV_DATE, "Digitizing Date and Time", g, true),
        Side(63, DBTV_CHAR_TEXT, "Components Configuration", g, false, 5),
        Side(64, DBTV_RATIONAL, "Compressed Bits Per Pixel", g),
        Side(65, DBTV_RATIONAL, "Shutter Speed", g),
        Side(66, DBTV_RATIONAL, "Aperture", g, false, 8),
        Side(67, DBTV_RATIONAL, "Brightness", g),
        Side(68, DBTV_RATIONAL, "Exposure Bias", g, false, 8),
        Side(69, DBTV_RATIONAL, "Maximum Aperture Value", g, false, 8),
        Side(70, DBTV_RATIONAL, "Subject Distance", g),
        Side(71, DBTV_INT64, ExifListText(IDS_LIST_METERING_MODE), g),
        Side(72, DBTV_INT64, ExifListText(IDS_LIST_LIGHT_SOURCE), g),
        Side(73, DBTV_INT64, ExifListText(IDS_LIST_FLASH), g),
        Side(74, DBTV_RATIONAL, "Focal Length", g),
        Side(76, DBTV_MEMO_TEXT, "User Comment", g),
        Side(77, DBTV_MEMO_TEXT, "Date and Time", g),
        Side(78, DBTV_MEMO_TEXT, "Original Date and Time", g),
        Side(79, DBTV_MEMO_TEXT, "Digitized Date and Time", g),
        Side(81, DBTV_INT64, ExifListText(IDS_LIST_COLOR_SPACE), g),
        Side(82, DBTV_INT32, "Pixel X Dimension", g),
        Side(83, DBTV_INT32, "Pixel Y Dimension", g),
        Side(84, DBTV_MEMO_TEXT, "Related Sound File", g),
        Side(85, DBTV_INT32, "Interoperability IFD Pointer", g),
        Side(86, DBTV_RATIONAL, "Flash Energy", g),
        Side(87, DBTV_MEMO_TEXT, "Spatial Frequency Response", g),
        Side(88, DBTV_RATIONAL, "Focal Plane X Resolution", g, false, 8),
        Side(89, DBTV_RATIONAL, "Focal Plane Y Resolution", g, false, 8),
        Side(90, DBTV_INT64, ExifListText(IDS_LIST_FOCAL_PLANE_RESOLUTION_UNIT), g),
        Side(91, DBTV_MEMO_TEXT, "Subject Location", g),
        Side(92, DBTV_RATIONAL, "Exposure Index", g),
        Side(93, DBTV_INT64, ExifListText(IDS_LIST_SENSING_METHOD), g),
        Side(95, DBTV_INT64, ExifListText(IDS_LIST_SCENE_TYPE), g),
        Side(96, DBTV_MEMO_TEXT, "CFA Pattern", g),
        Side(97, DBTV_MEMO_TEXT, "Subject Area", g),
        Side(98, DBTV_INT64, ExifListText(IDS_LIST_CUSTOM_RENDERED), g),
        Side(99, DBTV_INT64, ExifListText(IDS_LIST_EXPOSURE_MODE), g),
        Side(100, DBTV_INT64, ExifListText(IDS_LIST_WHITE_BALANCE), g),
        Side(101, DBTV_RATIONAL, "Digital Zoom Ratio", g),
        Side(102, DBTV_INT32, "Focal Length in 35 mm Film", g),
        Side(103, DBTV_INT64, ExifListText(IDS_LIST_SCENE_CAPTURE_TYPE), g),
        Side(104, DBTV_INT64, ExifListText(IDS_LIST_GAIN_CONTROL), g),
        Side(105, DBTV_INT64, ExifListText(IDS_LIST_CONTRAST), g),
        Side(106, DBTV_INT64, ExifListText(IDS_LIST_SATURATION), g),
        Side(107, DBTV_INT64, ExifListText(IDS_LIST_SHARPNESS), g),
        Side(108, DBTV_MEMO_TEXT, "Device Setting Description", g),
        Side(109, DBTV_INT64, ExifListText(IDS_LIST_SUBJECT_DISTANCE_RANGE), g),
        Side(110, DBTV_MEMO_TEXT, "Image Unique ID", g),
    };
}

std::vector<FieldDef> ExifGpsFields()
{
    const int g = kExifGpsInfo;
    const int t = DBTV_MEMO_TEXT, item = DBTV_INT64, ratio = DBTV_RATIONAL;
    return {
        Side(111, t, "GPS Version ID", g),
        Side(112, item, ExifListText(IDS_LIST_GPS_LATITUDE_REF), g),
        Side(113, t, "GPS Latitude", g),
        Side(114, item, ExifListText(IDS_LIST_GPS_LONGITUDE_REF), g),
        Side(115, t, "GPS Longitude", g),
        Side(116, item, ExifListText(IDS_LIST_GPS_ALTITUDE_REF), g),
        Side(117, ratio, "GPS Altitude", g),
        Side(118, t, "GPS Time Stamp", g),
        Side(119, t, "GPS Satellites", g),
        Side(120, item, ExifListText(IDS_LIST_GPS_STATUS), g),
        Side(121, item, ExifListText(IDS_LIST_GPS_MEASURE_MODE), g),
        Side(122, ratio, "GPS DOP", g),
        Side(123, item, ExifListText(IDS_LIST_GPS_SPEED_REF), g),
        Side(124, ratio, "GPS Speed", g),
        Side(125, item, ExifListText(IDS_LIST_GPS_TRACK_REF), g),
        Side(126, ratio, "GPS Track", g),
        Side(127, item, ExifListText(IDS_LIST_GPS_IMG_DIRECTION_REF), g),
        Side(128, ratio, "GPS Image Direction", g),
        Side(129, t, "GPS Map Datum", g),
        Side(130, item, ExifListText(IDS_LIST_GPS_DEST_LATITUDE_REF), g),
        Side(131, t, "GPS Destination Latitude", g),
        Side(132, item, ExifListText(IDS_LIST_GPS_DEST_LONGITUDE_REF), g),
        Side(133, t, "GPS Destination Longitude", g),
        Side(134, item, ExifListText(IDS_LIST_GPS_DEST_BEARING_REF), g),
        Side(135, ratio, "GPS Destination Bearing", g),
        Side(136, item, ExifListText(IDS_LIST_GPS_DEST_DISTANCE_REF), g),
        Side(137, ratio, "GPS Destination Distance", g),
        Side(138, t, "GPS Processing Method", g),
        Side(139, t, "GPS Area Information", g),
        Side(140, t, "GPS Date Stamp", g),
        Side(141, t, "GPS Differential", g),
    };
}

std::vector<FieldDef> AssetMediaFields()
{
    const int g = kMultimedia;
    const int t = DBTV_MEMO_TEXT, n = DBTV_INT32;
    std::vector<FieldDef> fields = {
        Side(142, DBTV_INT64, "Media Type", g), Side(143, t, "Media Length", g),
        Side(144, t, "Frame Rate", g),          Side(145, t, "Channels", g),
        Side(146, t, "Samples Per Second", g),  Side(147, t, "Bits Per Sample", g),
        Side(148, t, "MP3 ID Artist", g),       Side(149, t, "MP3 ID Title", g),
        Side(150, t, "MP3 ID Album", g),        Side(151, t, "MP3 ID Comment", g),
        Side(152, t, "MP3 ID Year", g),         Side(153, n, "MP3 ID Track", g),
        Side(154, n, "MP3 ID Genre Index", g),  Side(155, t, "MP3 ID Genre Name", g),
        Side(156, n, "MP3 ID Length", g),       Side(157, n, "MP3 ID MPEG Version", g),
        Side(158, n, "MP3 ID MPEG Layer", g),   Side(159, n, "MP3 ID Number of Frames", g),
        Side(160, n, "MP3 ID Bit Rate", g),     Side(161, n, "MP3 ID Sample Rate", g),
        Side(162, n, "MP3 ID Channel Mode", g), Side(163, n, "MP3 ID Emphasis", g),
        Side(164, n, "MP3 ID Copyright", g),    Side(165, n, "MP3 ID Original", g),
    };
    fields[0].list = ListKind::MediaType;
    return fields;
}

// A maker's notes: text fields with consecutive client numbers, their texts led by the maker.
std::vector<FieldDef> MakerFields(const char* maker, int firstClient, int group, std::vector<const char*> names)
{
    std::vector<FieldDef> fields;
    int client = firstClient;
    for (const char* name : names)
        fields.push_back(Side(client++, DBTV_MEMO_TEXT, (std::string(maker) + " " + name).c_str(), group));
    return fields;
}

struct SideTableDef {
    const char* name;
    std::vector<FieldDef> fields;
};

std::vector<SideTableDef> SideTables()
{
    return {
        {"AssetExif", AssetExifFields()},
        {"ExifImage", ExifImageFields()},
        {"ExifGPS", ExifGpsFields()},
        {"AssetMedia", AssetMediaFields()},
        {"MakerCanon", MakerFields("Canon", 166, kCanonNotes,
                                   {"Macro Mode",
                                    "Self-Timer",
                                    "Flash Mode",
                                    "Continuous Drive Mode",
                                    "Focus Mode",
                                    "Image Size",
                                    "Easy Shooting Mode",
                                    "Contrast",
                                    "Saturation",
                                    "Sharpness",
                                    "ISO",
                                    "Metering Mode",
                                    "AF Point Selected",
                                    "Exposure Mode",
                                    "White Balance",
                                    "Flash Bias",
                                    "Image Type",
                                    "Firmware Version",
                                    "Image Number",
                                    "Owner Name",
                                    "Camera Serial Number"})},
        {"MakerCasio",
         MakerFields("Casio", 187, kCasioNotes,
                     {"Recording Mode", "Quality", "Focus Mode", "Flash Mode", "Flash Intensity", "Object Distance",
                      "White Balance", "Digital Zoom", "Sharpness", "Contrast", "Saturation", "CCD Sensitivity"})},
        {"MakerOlympus", MakerFields("Olympus", 199, kOlympusNotes,
                                     {"Special Mode", "JPEG Quality", "Macro", "Digital Zoom", "Software Version",
                                      "Picture Information"})},
        {"MakerNikon",
         MakerFields("Nikon", 205, kNikonNotes,
                     {"Quality", "Color Mode", "Image Adjustment", "CCD Sensitivity", "White Balance", "Focus",
                      "Digital Zoom", "Fisheye Converter Used", "ISO Setting", "Image Sharpening", "Focus Mode",
                      "Flash Setting", "ISO Selection", "Adapter", "Manual Focus Distance", "AF Focus Position"})},
        {"MakerFuji", MakerFields("Fuji", 221, kFujiNotes,
                                  {"Quality", "Sharpness", "White Balance", "Color", "Tone", "Flash Mode",
                                   "Flash Strength", "Macro", "Focus Mode", "Slow Synchronization", "Picture Mode",
                                   "Auto Bracketing", "Blur Warning", "Focus Warning", "Auto-Exposure Warning"})},
    };
}

// The list a field's values come from, made when it does not exist yet.
int MakeList(ILookupListTable* lists, const FieldDef& field, std::int64_t& listId)
{
    listId = 0;
    if (field.list == ListKind::None)
        return DB_STATUS_SUCCESS;
    if (!lists)
        return DB_STATUS_TABLE_MISSING;
    switch (field.list) {
    case ListKind::ImageType:
        return lists->MakeImageTypeList(listId);
    case ListKind::Rating:
        return lists->MakeRatingList(listId);
    case ListKind::Keyword:
        return lists->MakeKeywordList(listId);
    case ListKind::MediaType:
        return lists->MakeMediaTypeList(listId);
    default:
        return lists->MakeNamedList(field.text.c_str(), listId);
    }
}

CDBFieldSetFieldRec FieldRow(const FieldDef& field, std::int64_t tableId, std::int64_t listId)
{
    CDBFieldSetFieldRec row;
    row.columnName = field.column ? field.column : "";
    row.displayName = field.text;
    row.clientId = field.client;
    row.dataType = field.dataType;
    row.lookupListId = listId;
    row.fieldTableId = tableId;
    row.size = field.size;
    row.isIndexed = field.indexed ? 1 : kDBByteNotSet;
    return row;
}

std::int64_t GroupId(const CDBAssetTable::PropertyGroupIds& groups, int group)
{
    return group >= 1 && group <= CDBAssetTable::kPropertyGroupCount ? groups[static_cast<std::size_t>(group - 1)] : 0;
}

} // namespace

int CDBAssetTable::Create()
{
    return CreateAs("Asset", DB_CREATE_SMALL_MEMO_BLOCKS | DB_CREATE_COMPRESSED_MEMOS);
}

int CDBAssetTable::CreateFromInfo(const char* idColumn, const DBFieldList* columns, const DBTagList* tags,
                                  const char* name, int flags)
{
    return CreateTable(idColumn, columns, tags, name, flags);
}

int CDBAssetTable::CreateAs(const char* name, int flags)
{
    DBFieldList columns;
    DBTagList tags;
    RegisterSideTables();
    PropertyGroupIds groups{};
    CreatePropertyGroups(groups);
    int status = BuildAssetColumns(groups, columns, tags);
    if (status != DB_STATUS_SUCCESS)
        return status;
    // A side table that cannot be made leaves the Asset table to be made regardless.
    CreateSideTables(groups);
    return CreateFromInfo(kIdColumn, &columns, &tags, name, flags);
}

int CDBAssetTable::CreatePropertyGroups(PropertyGroupIds& ids)
{
    ids.fill(0);
    IFieldSetDefnTable* table = catalogue_ ? catalogue_->GetFieldSetDefnTable() : nullptr;
    if (!table)
        return DB_STATUS_TABLE_MISSING;
    for (int i = 0; i < kPropertyGroupCount; ++i) {
        CDBFieldSetDefnRec group;
        group.name = kGroupNames[i];
        group.clientId = i + 1;
        // A group that cannot be made keeps id 0: its fields then join no group rather than the
        // one made before it.
        if (table->AddRecord(group) == DB_STATUS_SUCCESS)
            ids[static_cast<std::size_t>(i)] = group.definitionId;
    }
    return DB_STATUS_SUCCESS;
}

int CDBAssetTable::AddColumn(const CDBFieldSetFieldRec& declared, std::int64_t groupId, DBFieldList& columns,
                             DBTagList& tags)
{
    IFieldSetFieldTable* fields = catalogue_ ? catalogue_->GetFieldSetFieldTable() : nullptr;
    if (!fields)
        return DB_STATUS_TABLE_MISSING;
    CDBFieldSetFieldRec row = declared;
    int status = fields->AddRecord(row, row.columnName.empty() ? 1 : 0);
    if (status != DB_STATUS_SUCCESS)
        return status;
    DeclareFieldColumns(row, DBFieldOrigin::BuiltIn, columns);
    if (row.isIndexed == 1 && row.dataType != DBTV_ID_LIST) {
        const std::string name = AssetColumnName(row.columnName);
        tags.push_back({name, name, "", 0, 0});
    }
    IJoinFieldDefnTable* joins = catalogue_->GetJoinFieldDefnTable();
    if (groupId != 0 && joins) {
        std::int64_t joinId = 0;
        joins->AddRecord(row.fieldId, groupId, joinId); // a field that joins no group is still a field
    }
    return DB_STATUS_SUCCESS;
}

int CDBAssetTable::BuildAssetColumns(const PropertyGroupIds& groups, DBFieldList& columns, DBTagList& tags)
{
    columns.push_back({kNameColumn, r4str, 261, 0, 0});
    // No field declared before FILE_TP_ID has a tag: the three come first either way.
    tags = OwnTags();
    ILookupListTable* lists = catalogue_ ? catalogue_->GetLookupListTable() : nullptr;
    for (const FieldDef& field : AssetFields()) {
        std::int64_t listId = 0;
        int status = MakeList(lists, field, listId);
        if (status == DB_STATUS_SUCCESS)
            status = AddColumn(FieldRow(field, 0, listId), GroupId(groups, field.group), columns, tags);
        if (status != DB_STATUS_SUCCESS)
            return status;
    }
    return DB_STATUS_SUCCESS;
}

int CDBAssetTable::RegisterSideTables()
{
    IFieldSetTableTable* registry = catalogue_ ? catalogue_->GetFieldSetTableTable() : nullptr;
    if (!registry)
        return DB_STATUS_TABLE_MISSING;
    for (const SideTableDef& table : SideTables()) {
        std::int64_t id = 0;
        registry->AddRecord(table.name, id); // a name registered before stays as it is
    }
    return DB_STATUS_SUCCESS;
}

int CDBAssetTable::CreateSideTables(const PropertyGroupIds& groups)
{
    IFieldSetTableTable* registry = catalogue_ ? catalogue_->GetFieldSetTableTable() : nullptr;
    if (!registry)
        return DB_STATUS_TABLE_MISSING;
    ILookupListTable* lists = catalogue_->GetLookupListTable();
    for (const SideTableDef& table : SideTables()) {
        DBFieldList columns;
        DBTagList tags;
        std::int64_t tableId = 0;
        int status = registry->FindByName(table.name, tableId);
        if (status != DB_STATUS_SUCCESS)
            return status;
        for (const FieldDef& field : table.fields) {
            std::int64_t listId = 0;
            // A field that cannot be declared leaves the table without its column.
            if (MakeList(lists, field, listId) == DB_STATUS_SUCCESS)
                AddColumn(FieldRow(field, tableId, listId), GroupId(groups, field.group), columns, tags);
        }
        CDBAssetSideTable side(GetConnection(), catalogue_, tableId, table.name);
        status = side.Create(kIdColumn, &columns, &tags, table.name,
                             DB_CREATE_SMALL_MEMO_BLOCKS | DB_CREATE_COMPRESSED_MEMOS | DB_CREATE_ID_NOT_NUMBERED);
        if (status != DB_STATUS_SUCCESS)
            return status;
    }
    return DB_STATUS_SUCCESS;
}

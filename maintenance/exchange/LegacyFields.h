#pragma once
// The catalogue ids a conversion of an earlier catalogue writes by: the field each old value goes
// to, the keyword and image-type lists, the category the 5.x categories go below, and the field
// sets new file types join. The caller names them in a CDBCatalogInfoRec; a caller that names
// none (a missing or zeroed record) gets the catalogue's own fields, found by their roles.
//
// An old value whose named field is not the catalogue's own column for that value is written as
// a field value of the named field, and its column is left empty. A named field the catalogue
// lacks, or one whose kind cannot hold the value, is passed over for the catalogue's own field:
// the value is never lost for a wrong id.
//
// Threads: used by the thread that holds the conversion's connection.

#include <cstdint>
#include <map>

class CDBAssetRec;
class CDBCatalogInfoRec;
class CDBConnectionCore;
class CDBFieldSetFieldRec;

// The old values that go to catalogue fields, in the order of the record's items 1 to 14.
enum LegacyField : int {
    kLegacySize,
    kLegacyModified,
    kLegacyWidth,
    kLegacyHeight,
    kLegacyBitsPerPixel,
    kLegacyPages,
    kLegacyAttributes,
    kLegacyDatabaseDate,
    kLegacyCaption,
    kLegacyNotes,
    kLegacyAuthor,
    kLegacyKeywords,
    kLegacyImageType,
    kLegacyExifDate,
    kLegacyFieldCount
};

// The metadata tag (the field's CLIENT_ID) of each old value.
int LegacyFieldTag(LegacyField field);

// A field or list left 0 is not used (a keywords field of 0: the entries' keywords are dropped;
// field sets of 0: new file types join no field set; fields[n] of 0: the catalogue's own field).
struct LegacyConversionIds {
    std::int64_t fields[kLegacyFieldCount] = {};
    std::int64_t keywordsField = 0;
    std::int64_t keywordList = 0;
    std::int64_t imageTypeList = 0;
    std::int64_t topCategory = 0;
    std::int64_t fieldSets[2] = {0, 0};
};

// The ids as a catalogue made by this program has them: the keywords field and the keyword and
// image-type lists found by their roles.
LegacyConversionIds ConversionIdsOf(CDBConnectionCore& connection);
// The ids the record names; for a missing or zeroed record, the catalogue's own (above). The
// record's keywords field and lists replace the found ones only where it names them.
LegacyConversionIds ConversionIdsOf(CDBConnectionCore& connection, const CDBCatalogInfoRec* record);

// Moves the old values of an asset record into the fields the ids name.
class LegacyFieldRouter {
public:
    // Reads the catalogue's fields once; checks ids.keywordsField, which falls back to the
    // catalogue's own keywords field when it names no keyword-list field.
    void Load(CDBConnectionCore& connection, LegacyConversionIds& ids);
    // Before the record is added: each value that goes to another field than its column is
    // moved into a field value of that field. A DBStatus.
    int Apply(CDBAssetRec& record) const;

private:
    struct Route {
        std::int64_t fieldId = 0;
        std::int32_t dataType = 0;
    };
    std::map<int, Route> routes_; // by LegacyField
};

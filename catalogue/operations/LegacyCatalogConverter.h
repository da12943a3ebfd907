#pragma once
// The converters of catalogues of older program versions, one per source kind (1, 2, 3), and the
// conversion of one offline catalogued disc (the kind-1 converter's disc run). A converter works
// on the connection's catalogue and reports through the queue itself (or into the message list
// when there is no queue).
//
// No converter of an older format is built into this program: a converter is installed through
// SetLegacyConverterFactory; without one MakeLegacyConverter makes none and the conversions
// answer DB_STATUS_NOT_SUPPORTED.
//
// Threads: a converter is used by the thread that holds the connection; the factory may be
// installed and used from any thread.

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDBCatalogInfoRec;
class CDBConnectionCore;
class ProgressQueue;

struct LegacyConverterArguments {
    CDBConnectionCore* connection = nullptr; // the catalogue converted into
    int kind = 0;                    // 1, 2 or 3
    const char* sourcePath = nullptr;
    const char* secondPath = nullptr; // kind 2; the second source argument of a disc conversion
    const char* third = nullptr;      // passed to every kind, required for kind 3
    // The fields, lists, category and field sets the old values go to; none, or a zeroed
    // record, lets the converter find the catalogue's own ones by their roles.
    const CDBCatalogInfoRec* info = nullptr;
    std::vector<std::string>* messages = nullptr;
    ProgressQueue* queue = nullptr;
};

class LegacyCatalogConverter {
public:
    virtual ~LegacyCatalogConverter() = default;
    // Converts the source into the connection's catalogue; a DBStatus.
    virtual int Run() = 0;
    // The kind-1 converter's offline-disc run: a folder root of type "Ambryx" whose DISC_ID is
    // the disc id and whose catalogue root path is "Ambryx\" and the disc name, with the disc's
    // entries below it.
    virtual int RunDisc(const char* discId, const char* discName, int value) = 0;
};

using LegacyConverterFactory =
    std::function<std::unique_ptr<LegacyCatalogConverter>(const LegacyConverterArguments& arguments)>;

// Replaces the installed factory (an empty one removes it).
void SetLegacyConverterFactory(LegacyConverterFactory factory);
// Null without a factory, or when the factory makes none for the arguments.
std::unique_ptr<LegacyCatalogConverter> MakeLegacyConverter(const LegacyConverterArguments& arguments);

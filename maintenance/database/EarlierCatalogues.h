#pragma once
// The catalogues of earlier program versions that the database wizard's convert mode takes:
// kind 1 an image database file of version 3.1 or 4.x, kind 2 the same of version 5.x (with its
// "ExtendedDB" folder beside it), kind 3 a 6.x catalogue folder. Where the earlier versions
// left them is read from the settings store first and from the default folders below the
// user's application-data folder then; a stored path counts only when it names a source of
// its kind, since the store is outside input.
//
// The conversion writes its temporary catalogue into a folder of its own, made new for each
// run (mode 0700, under the temporary folder) and removed whole when the run ends, so that no
// other run's or user's files are ever touched.
//
// Threads: any thread.

#include <string>

struct DBWizardState;

enum : int { kConvertImageDB = 1, kConvertExtendedDB = 2, kConvertCatalog6 = 3 };

// Kinds 1 and 2: an existing regular file whose extension is "DDF" in any case; kind 3: a folder
// holding a regular file "Config.dbf". False for an empty path and any other kind.
bool IsValidConversionSource(const std::string& path, int kind);

// The found path of each kind (index 1 to 3; empty when none was found).
struct EarlierCatalogues {
    std::string byKind[4];
    bool Any() const { return !byKind[1].empty() || !byKind[2].empty() || !byKind[3].empty(); }
};

// Looks for each kind in its settings values, then in its default place below appData.
bool FindEarlierCatalogues(EarlierCatalogues& found, const std::string& appData);
// The same below the user's application-data folder, into the state's found paths.
bool FindEarlierCatalogues(DBWizardState& state);

// The temporary catalogue's folder of one conversion.
class ConversionFolder {
public:
    // Makes the folder; Valid tells whether it could be made.
    ConversionFolder();
    // Removes the folder with everything in it.
    ~ConversionFolder();
    ConversionFolder(const ConversionFolder&) = delete;
    ConversionFolder& operator=(const ConversionFolder&) = delete;

    bool Valid() const { return !path_.empty(); }
    // Ends with '/'; empty when the folder could not be made.
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

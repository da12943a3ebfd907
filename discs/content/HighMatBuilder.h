#pragma once
// CHighMATBuilder: the HighMAT layout of a disc. It collects the disc's files and has the
// HighMAT module ("HighMAT.so" beside the programs, loaded by name only while the layout is
// made) write the layout into its work folder, a fresh private folder (mkdtemp under the user's
// runtime folder) whose last component is "HIGHMAT".
//
// A missing module, or one without its two exports, is no error: the folder stays empty.
//
// Threads: the wizard's build thread.

#include <string>
#include <vector>

struct DiscNode;

class CHighMATBuilder {
public:
    struct CHighMATFile {
        DiscNode* node;
        std::string discPath; // backslash-separated, no leading backslash
    };

    CHighMATBuilder();
    CHighMATBuilder(const CHighMATBuilder&) = delete;
    CHighMATBuilder& operator=(const CHighMATBuilder&) = delete;

    int AddFile(DiscNode* node, const std::string& discPath);
    // The layout through the module beside the programs, or through the module given.
    void Build();
    void Build(const std::string& modulePath);
    // "<private folder>/HIGHMAT"; empty when it could not be made.
    std::string GetFolder() const { return folder_; }
    // The private folder around the work folder, for the caller's cleanup.
    std::string PrivateFolder() const { return privateFolder_; }

private:
    std::vector<CHighMATFile> files_;
    std::string privateFolder_;
    std::string folder_;
};

// The HighMAT module's path beside the programs.
std::string HighMatModulePath();

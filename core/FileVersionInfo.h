#pragma once
// FileVersionInfo: the version information of a program or module file - the file and product
// versions, the translations and the strings of each - read from the version note the build
// gives our files (see platform/modules/ModuleNotes.h), without loading the file.
//
// The first error is kept; afterwards the version queries answer 1 and the string queries 0.
//
// Threads: one thread at a time.

#include "platform/modules/Module.h"

#include <cstdint>
#include <string>

class FileVersionInfo {
public:
    enum Error : int {
        kNoError = 0,
        kNoTranslation = 1,
        kNoModuleName = 2,
        kNoVersionBlock = 3,
        kReadFailed = 4,
        kQueryFailed = 5,
    };

    explicit FileVersionInfo(const std::string& path);
    // The file the module came from; the running program's for a null handle.
    explicit FileVersionInfo(modules::ModuleHandle module);
    // A version block already read (the note's description bytes).
    static FileVersionInfo FromBlock(std::string block);

    int GetError() const { return error_; }
    // major, minor, build, revision. 0; 1 when an error is kept; 5 when the block is damaged.
    int GetFileVersion(int* major, int* minor, int* build, int* revision);
    int GetProductVersion(int* major, int* minor, int* build, int* revision);

    // The named string of the chosen translation: with no buffer, or an empty value, its length;
    // otherwise the value copied into buffer (the first length bytes when it does not fit,
    // without a terminating zero) and the number copied. 0 on any error.
    int GetString(char* buffer, int length, const char* name);
    int GetProductName(char* buffer, int length) { return GetString(buffer, length, "ProductName"); }
    int GetCompanyName(char* buffer, int length) { return GetString(buffer, length, "CompanyName"); }
    int GetProductVersionText(char* buffer, int length) { return GetString(buffer, length, "ProductVersion"); }
    int GetFileDescription(char* buffer, int length) { return GetString(buffer, length, "FileDescription"); }

    std::uint16_t GetLanguage() const { return language_; }
    std::uint16_t GetCodePage() const { return codePage_; }

private:
    FileVersionInfo() = default;
    void ReadFile(const std::string& path);
    int GetVersion(std::size_t at, int* major, int* minor, int* build, int* revision);
    bool ChooseTranslation();

    int error_ = kNoError;
    std::string block_;
    bool translationChosen_ = false;
    std::uint16_t language_ = 0;
    std::uint16_t codePage_ = 0;
};

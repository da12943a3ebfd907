#pragma once
// The album project: the output kind, the album's pictures with their own settings, and the
// album options, kept in ".vrk" files - small XML documents (root "MiniCorvantine") with
// elements and text only. The wizard owns one project for its whole run; its pages decide
// when a project is saved or loaded and under which path, and hand their values to the
// options before a save and take them back after a load.
//
// Threads: the user-interface thread that runs the wizard.

#include "core/Table.h"
#include "creators/album/AlbumOptions.h"
#include "model/DirEntry.h"

#include <cstdint>
#include <functional>
#include <string>

class CDataManagerContext;
class XmlNode;

enum CorvantineOutputKind : int {
    kCorvantineProgram = 0,
    kCorvantineScreenSaver = 1,
    kCorvantineFlash = 2,
};

// One picture of the album.
struct CCorvantineFile {
    DirEntryRefCountPtr entry; // its path is the picture file
    std::string caption;       // caption template of this picture
    std::string audioFile;     // this picture's own sound
    std::string transitionName;
    std::int32_t transition = -1; // leading away from this picture: -2 random, -1 none
    std::int32_t audioMode = 0;   // 0 the audio file, 1 the sound inside the picture, else none
};

// The album list, in show order; it owns its pictures.
using CorvantineFileTable = Table<CCorvantineFile, CCorvantineFile*>;

// The index of the table's picture of the entry (the same file), or -1.
int FindCorvantineFile(CorvantineFileTable& table, const DirEntryRefCountPtr& entry);
// Puts table in the order of entries, the list the user arranged: a picture already in the table
// keeps its settings, one new to it gets the file makeFile gives, and the pictures no longer
// listed are deleted.
void SyncCorvantineFiles(CorvantineFileTable& table, const CDirRefTable& entries,
                         const std::function<CCorvantineFile*(const DirEntryRefCountPtr&)>& makeFile);

class CCorvantineProject {
public:
    // Entries come from the context; the options belong to the wizard and outlive the project.
    CCorvantineProject(CDataManagerContext* context, CCorvantineOptions* options);
    CCorvantineProject(const CCorvantineProject&) = delete;
    CCorvantineProject& operator=(const CCorvantineProject&) = delete;

    CorvantineFileTable& GetFiles() { return files_; }
    CCorvantineOptions& GetOptions() { return *options_; }

    // Writes the album and the options of the output kind. 0 when the file cannot be written:
    // the new project goes to a temporary file beside the old one and replaces it only when
    // whole, so a failed save keeps the old project.
    int SaveProject(const char* path, int outputKind);
    // 1 with the album and options replaced; 0 when the file is no project of version
    // "1.0.0", with both untouched. The output kind is taken from "Type" before the version is
    // tested. missing counts the pictures left out and the per-picture sounds dropped because
    // their files are gone.
    int LoadProject(const char* path, int* outputKind, int* missing);

    void WriteProjectOptions(XmlNode* options, int outputKind) const;
    void WriteProjectFiles(XmlNode* files, int outputKind) const;
    void ReadProjectOptions(const XmlNode* options);
    void ReadProjectFiles(const XmlNode* files, int* missing);

    // The first child of that exact name; null when there is none.
    static XmlNode* FindChildElement(const XmlNode* node, const char* name);
    static void AddOptionElement(XmlNode* parent, const char* name, const char* text);

private:
    bool ReadPicture(const XmlNode* element, CCorvantineFile* file, int* missing);

    CDataManagerContext* context_;
    CCorvantineOptions* options_;
    CorvantineFileTable files_;
};

// The 60 bytes of a font as 120 upper-case hexadecimal digits, in memory order.
std::string FontToHex(const LOGFONT& font);
// The font of 120 such digits; a text of any other length gives an all-zero font. Only "1" to
// "9" and "A" to "F" count: every other character, lower-case letters too, reads as 0.
LOGFONT FontFromHex(const char* text);
int HexDigitValue(char c);
std::string FormatToString(const char* format, ...) __attribute__((format(printf, 1, 2)));

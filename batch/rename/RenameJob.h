#pragma once
// The batch rename tool: every selected file or folder gets a new name built from a template of
// numbers ('#'), letters, the current name ('*'), metadata references ('<group:field>'), a case
// mode and a search and replace. The naming routine (RenameNaming.cpp) touches no file; the run
// (RenameRun.cpp) renames in two passes through placeholder names in each item's own folder, so
// names may be exchanged within one run, and puts every name back when anything fails.
//
// Threads: user-interface thread only; the run pumps the event loop between its steps.

#include "batch/BatchJob.h"

#include <QImage>

#include <cstdint>
#include <string>

class RenameJob : public BatchJob {
public:
    // What a run ends with.
    enum : int {
        kRenamed = 0,
        kCancelled = 1,
        kRenameFailed = 2,
        kForbiddenCharacter = 3,
        kCollisionsDeclined = 4,
        kExtensionDeclined = 5,
        kPathTooLong = 6,
    };
    // Case modes, the items of the first page's case box.
    enum : int { kCaseKeep, kNameLower, kExtensionLower, kAllLower, kNameUpper, kExtensionUpper, kAllUpper };

    RenameJob(IBrowser* browser, std::list<std::string>* modified, std::list<std::string>* created,
              std::list<std::string>* deleted, const std::string& helpFile);
    ~RenameJob() override;

    // The wizard over the selection (items on optical drives left out); the settings are written
    // after Finish while SaveAsDefault is ticked. Answers the sheet's result (0 without a wizard).
    int Run(const std::string& keyPath, const std::string& picturesFolder, const CDirRefTable& selection);
    void LoadSettings(const std::string& keyPath, const CDirRefTable* items);
    void SaveSettings();

    // ---- Naming (nothing here touches the disk)
    std::string MakeNewName(const std::string& currentName, const std::string& nameTemplate, std::int64_t number,
                            int caseMode, bool digits, bool searchAndReplace, const DirEntryRefCountPtr& entry) const;
    // The template a name gives ('IMG_0012.JPG': 'IMG_####') and its start number (12).
    static long TemplateFromName(const std::string& fileName, std::string* nameTemplate);
    // Metadata references expanded for the entry, then every character a portable name refuses
    // turned into '-'.
    void ExpandMetadata(std::string& text, const DirEntryRefCountPtr& entry) const;
    static std::string ReplaceNoCase(const std::string& text, const std::string& search, const std::string& with);
    static void ApplyFileNameCase(std::string& name, int caseMode);
    static bool ExtensionChanged(const std::string& oldName, const std::string& newName);

    // ---- The run (the progress page calls it)
    using ProgressFunction = bool (*)(void* data);
    int Execute(HWND owner, ProgressFunction progress, void* data);
    // Renames the item in its own folder through the context, so the entry cache and the
    // catalogue follow; onto a placeholder made for it when asked. True on success.
    virtual bool RenameItem(HWND owner, int position, const std::string& newName, bool ontoPlaceholder = false);

    int SaveAsDefault = 1;
    int AutoResolveConflicts = 0;
    int NoWarnAboutExtensionChange = 0;
    int UseTemplate = 1;
    int UseNumbers = 0;
    std::string HistoryValueName = "RenameHistTemplates";
    std::string Template = "########";
    int StartIndex = 0;
    int UseSearchAndReplace = 0;
    std::string SearchFor;
    std::string ReplaceWith;
    int AutoClose = 0;
    int FileNameCase = kCaseKeep;
    std::string SettingsKey;
    int CaseSensitive = 0;
    QImage WatermarkBitmap;
    QImage HeaderBitmap;
};

// Letter numbering, base 26 with 'A' as 0, most significant letter first ('BA' is 26).
// The letters of the value, at least minimumWidth of them, filled on the left with 'A'.
std::string NumberToLetters(int minimumWidth, std::int64_t value);
// The value of capital letters; "" is 0. Other characters count as 'A'.
std::int64_t LettersToNumber(const std::string& text);
// The smallest k with 26^k > value; 0 for 0 or less.
int LetterCount(std::int64_t value);
// True when the name equals one of the names, letter case ignored.
bool IsNameTaken(const std::string& name, const std::vector<std::string>& names);
// The characters a new name may not hold (the naming turns them into '-'; a replacement text
// may bring them back).
bool HasForbiddenCharacter(const std::string& name);

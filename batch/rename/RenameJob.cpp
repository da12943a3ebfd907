#include "batch/rename/RenameJob.h"

#include "batch/BatchResources.h"
#include "batch/rename/RenamePages.h"
#include "core/RegKey.h"
#include "platform/files/Paths.h"
#include "platform/settings/Registry.h"
#include "platform/ui/Dialogs.h"

#include <memory>

namespace {

struct DwordSetting {
    const char* name;
    int RenameJob::*member;
};
const DwordSetting kDwords[] = {
    {"BatchRenameUseTemplate", &RenameJob::UseTemplate},
    {"BatchRenameUseNumbers", &RenameJob::UseNumbers},
    {"BatchRenameUseSearchAndReplace", &RenameJob::UseSearchAndReplace},
    {"BatchRenameUseCaseSensitive", &RenameJob::CaseSensitive},
    {"BatchRenameAutoClose", &RenameJob::AutoClose},
    {"BatchRenameAutoResolveConflicts", &RenameJob::AutoResolveConflicts},
    {"BatchRenameFileNameCase", &RenameJob::FileNameCase},
    {"BatchRenameNoWarnAboutExtensionChange", &RenameJob::NoWarnAboutExtensionChange},
};

struct StringSetting {
    const char* name;
    std::string RenameJob::*member;
};
const StringSetting kStrings[] = {
    {"BatchRenameTemplate", &RenameJob::Template},
    {"BatchRenameSearchFor", &RenameJob::SearchFor},
    {"BatchRenameReplaceWith", &RenameJob::ReplaceWith},
};

} // namespace

RenameJob::RenameJob(IBrowser* browser, std::list<std::string>* modified, std::list<std::string>* created,
                     std::list<std::string>* deleted, const std::string& helpFile)
    : BatchJob(browser, modified, created, deleted, helpFile), WatermarkBitmap(LoadBatchBitmap(IDB_BATCH_WATERMARK)),
      HeaderBitmap(LoadBatchBitmap(IDB_BATCH_HEADER))
{
}

RenameJob::~RenameJob() = default;

void RenameJob::LoadSettings(const std::string& keyPath, const CDirRefTable* items)
{
    SettingsKey = keyPath;
    HistoryValueName = "RenameHistTemplates";
    SaveAsDefault = 1;
    SetSelection(items);
    RegKey key;
    key.Open(HKEY_CURRENT_USER, keyPath.c_str());
    for (const DwordSetting& s : kDwords)
        this->*s.member = static_cast<int>(key.ReadDword(s.name, static_cast<DWORD>(this->*s.member)));
    if (FileNameCase < kCaseKeep || FileNameCase > kAllUpper)
        FileNameCase = kCaseKeep;
    for (const StringSetting& s : kStrings) {
        std::unique_ptr<char[]> value(key.ReadString(s.name));
        if (value)
            this->*s.member = value.get();
    }
    if (Template.empty())
        Template = "########";
}

void RenameJob::SaveSettings()
{
    RegKey key;
    key.Open(HKEY_CURRENT_USER, SettingsKey.c_str());
    for (const DwordSetting& s : kDwords)
        key.WriteDword(s.name, static_cast<DWORD>(this->*s.member));
    for (const StringSetting& s : kStrings)
        key.WriteString(s.name, (this->*s.member).c_str());
}

int RenameJob::Run(const std::string& keyPath, const std::string&, const CDirRefTable& selection)
{
    CDirRefTable kept;
    if (!KeepChangeableEntries(selection, &kept, IDS_RENAME_SHEET_CAPTION))
        return 0;
    LoadSettings(keyPath, &kept);
    StartIndex = static_cast<int>(TemplateFromName(std::string(files::FileName(kept[0]->GetPath())), &Template));
    RenameWizard wizard(*this);
    const int result = wizard.sheet->DoModal();
    if (result == ID_WIZFINISH && SaveAsDefault)
        SaveSettings();
    SetSelection(nullptr);
    return result;
}

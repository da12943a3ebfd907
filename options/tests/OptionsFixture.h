#pragma once
// A fresh profile, the window's options over it, recorded message boxes, and the settings
// store read as a map so that a test sees exactly which values a run wrote.

#include "core/Options.h"
#include "core/OptionsBrowser.h"
#include "core/OptionsFeatures.h"
#include "core/OptionsPanes.h"
#include "core/OptionsViewer.h"
#include "options/OptionsDlg.h"
#include "options/OptionsDlgTemplate.h"
#include "options/OptionsPages.h"
#include "platform/settings/Registry.h"
#include "platform/shell/ItemIdList.h"
#include "platform/ui/TestHarness.h"

#include <QMessageBox>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace optionstest {

using Store = std::map<std::string, std::vector<BYTE>>;

// Every value below the key, named by its path from the key.
inline void ReadStore(HKEY parent, const std::string& path, const std::string& prefix, Store* store)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(parent, path.c_str(), KEY_READ, &key) != ERROR_SUCCESS)
        return;
    for (DWORD i = 0;; ++i) {
        char name[512];
        DWORD nameSize = sizeof name;
        DWORD type = 0;
        BYTE data[8192];
        DWORD dataSize = sizeof data;
        if (RegEnumValue(key, i, name, &nameSize, &type, data, &dataSize) != ERROR_SUCCESS)
            break;
        (*store)[prefix + name] = std::vector<BYTE>(data, data + dataSize);
    }
    std::vector<std::string> subKeys;
    for (DWORD i = 0;; ++i) {
        char name[512];
        DWORD nameSize = sizeof name;
        if (RegEnumKeyEx(key, i, name, &nameSize) != ERROR_SUCCESS)
            break;
        subKeys.emplace_back(name);
    }
    RegCloseKey(key);
    for (const std::string& sub : subKeys)
        ReadStore(parent, path + "\\" + sub, prefix + sub + "\\", store);
}

inline Store ReadOptionsStore()
{
    Store store;
    ReadStore(HKEY_CURRENT_USER, kOptionsKeyPath, "", &store);
    return store;
}

// The names whose values differ (or exist on one side only).
inline std::vector<std::string> Diff(const Store& before, const Store& after)
{
    std::vector<std::string> names;
    for (const auto& [name, value] : after) {
        auto it = before.find(name);
        if (it == before.end() || it->second != value)
            names.push_back(name);
    }
    for (const auto& [name, value] : before)
        if (!after.count(name))
            names.push_back(name);
    return names;
}

class OptionsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        RegDeleteTree(HKEY_CURRENT_USER, kOptionsKeyPath);
        RegDeleteTree(HKEY_CURRENT_USER, "Software\\Qor Systems\\PlugIns");
        HKEY key = nullptr; // the program's key exists once it has run
        if (RegCreateKeyEx(HKEY_CURRENT_USER, kOptionsKeyPath, KEY_WRITE, &key) == ERROR_SUCCESS)
            RegCloseKey(key);
        options_ = std::make_unique<COptions>(kOptionsKeyPath);
        global_.ResetOwned(new CGlobalOptions(kOptionsKeyPath));
        OptionsGlobalSource() = [this] { return global_; };
        OptionsScreenDepth() = [] { return 32; };
        SetMessageBoxHook([this](QMessageBox& box) {
            messages_.push_back(box.text().toStdString());
            return answer_;
        });
    }

    void TearDown() override
    {
        SetMessageBoxHook({});
        dialog_.reset();
        options_.reset();
        OptionsGlobalSource() = {};
        global_.Release();
        OptionsScreenDepth() = [] { return 32; };
    }

    // The dialog after its start, as the browser (1) or the viewer (0) opens it.
    COptionsDlg& Open(int page = 0, int fromBrowser = 1)
    {
        options_->SaveAll(); // as the windows do before opening the dialog
        dialog_ = std::make_unique<COptionsDlg>(nullptr, options_.get(), nullptr, fromBrowser);
        dialog_->SetInitialPage(page);
        dialog_->OnInitDialog();
        return *dialog_;
    }

    // Every area written once, so that later diffs show only what a run changed.
    Store SavedStore()
    {
        options_->GetFileListOptions();
        options_->GetGenericOptions();
        options_->GetDisplayOptions();
        options_->GetFolderTreeOptions();
        options_->GetCategoryTreeOptions();
        options_->GetCalendarViewOptions();
        // Asking for the start folder settles its default, as any reader does.
        WithArea(options_->GetBrowserOptions(), [](CBrowserOptions& b) {
            LPITEMIDLIST list = nullptr;
            if (b.GetDefaultFolderIDList(&list))
                shell::FreeItemIdList(list);
        });
        options_->GetThumbnailOptions();
        options_->GetAcquireOptions();
        options_->GetColorMgtOptions();
        options_->GetViewerOptions();
        options_->GetFileOperationOptions();
        options_->GetMoveCopyOptions();
        options_->SaveAll();
        return ReadOptionsStore();
    }

    std::vector<std::string> WithoutLastPage(std::vector<std::string> names)
    {
        std::erase_if(names, [](const std::string& n) { return n.rfind("LastOptionPage", 0) == 0; });
        return names;
    }

    std::unique_ptr<COptions> options_;
    LockedSharedPtr<CGlobalOptions> global_;
    std::unique_ptr<COptionsDlg> dialog_;
    std::vector<std::string> messages_;
    int answer_ = IDOK;
};

} // namespace optionstest

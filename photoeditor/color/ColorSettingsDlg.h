#pragma once
// CMSColorSettingsDlg, the colour management settings of an editor window, and
// CMSColorProfileListDlg, the text window that lists the details of every profile found.
//
// The profile boxes list the files of the colour-profile folders ("*.icc", then "*.icm", the
// user's folder first); the choice of a box is the file of the entry chosen.
//
// Threads: the user-interface thread.

#include "photoeditor/color/ColorManager.h"
#include "platform/ui/Dialogs.h"

#include <string>
#include <vector>

class CMSColorSettingsDlg : public DialogBase {
public:
    CMSColorSettingsDlg(QWidget* parent, const ColorMgmtSettings& settings, const std::string& imagePath,
                        const std::string& helpFile);

    BOOL OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(UINT id) override;

    const ColorMgmtSettings& Result() const { return settings_; }
    const std::vector<std::string>& Profiles() const { return profiles_; }
    // The details text of every listed profile that opens.
    std::string BuildProfileDetails() const;

private:
    void ApplyEnableRule();
    void EnableProofing(bool enable);
    void SelectProfile(int box, const std::string& path);

    ColorMgmtSettings settings_;
    std::string imagePath_;
    std::string helpFile_;
    std::vector<std::string> folders_;
    std::vector<std::string> profiles_;
};

class CMSColorProfileListDlg : public DialogBase {
public:
    CMSColorProfileListDlg(QWidget* parent, std::string text);
    BOOL OnInitDialog() override;

private:
    std::string text_;
};

// The profile files of the folders: each folder's "*.icc" then its "*.icm" files, by name.
std::vector<std::string> ListProfileFiles(const std::vector<std::string>& folders);
// One profile's block of the details text; "" when the file is no readable profile.
std::string DescribeProfile(const std::string& path);

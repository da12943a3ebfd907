#pragma once
// Two small modal dialogs of the browser and the viewer: CSetCaptionDlg edits a picture's
// caption (offering to apply it to every selected picture), CFiltersDlg chooses which kinds of
// files the file list shows and saves the choice into the window's file-list options at once.
//
// Threads: user-interface thread only.

#include "platform/base/Types.h"
#include "platform/ui/Dialogs.h"

#include <string>

class COptions;

enum : int {
    IDD_SET_CAPTION = 170,
    IDD_FILTERS = 123,
};

class CSetCaptionDlg : public DialogBase {
public:
    explicit CSetCaptionDlg(QWidget* parent);

    void SetCaption(const std::string& caption) { caption_ = caption; }
    void SetTitle(const std::string& title) { title_ = title; }
    void SetSeveral(int several) { several_ = several; }
    const std::string& GetCaption() const { return caption_; }
    int GetApplyToAll() const { return applyToAll_; }

    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    std::string caption_;
    std::string title_;
    int several_ = 0;
    int applyToAll_ = 0;
};

class CFiltersDlg : public DialogBase {
public:
    CFiltersDlg(QWidget* parent, COptions* options);

    BOOL OnInitDialog() override;
    // Writes the boxes that changed; ends as cancelled when none did.
    void OnOK() override;

private:
    void EnableKinds();

    COptions* options_;
    int opened_[6] = {}; // options 38 to 43 as the dialog opened
};

HINSTANCE DialogsModule();

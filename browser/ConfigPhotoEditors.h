#pragma once
// CConfigPhotoEditors: the dialog in which the user edits a window's list of photo editors:
// adds, edits and removes the user's own editors, marks those that take several pictures at
// once, and chooses the default. OK saves the list; Cancel leaves the edits in the window's
// table until it next reloads it. The editor details dialog takes an editor's name and program
// and keeps only a program that can be started: an executable file or a desktop entry.
//
// Threads: user-interface thread only.

#include "browser/PhotoEditors.h"
#include "platform/ui/Dialogs.h"

#include <functional>

class CEditorDetailsDlg : public DialogBase {
public:
    CEditorDetailsDlg(QWidget* parent, PhotoEditor* editor);

    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    PhotoEditor* editor_;
};

class CConfigPhotoEditors : public DialogBase {
public:
    explicit CConfigPhotoEditors(QWidget* parent);

    void SetTable(STable_PhotoEditor* table) { table_ = table; }
    BOOL OnInitDialog() override;
    void OnOK() override;

    // The details dialog over one record; tests answer it here (IDOK or IDCANCEL).
    static std::function<int(QWidget* owner, PhotoEditor* editor)>& DetailsDialog();

    // The editor of the selected row; null without a selection.
    PhotoEditor* Selected() const;
    void SelectRow(int row);

private:
    void FillList();
    void UpdateButtons();
    void RenewRow(int row);
    void OnAdd();
    void OnEdit();
    void OnRemove();
    void OnSetDefault();

    STable_PhotoEditor* table_ = nullptr;
    bool filling_ = false;
};

#pragma once
// The Export command: a dialog that picks a folder of the template tree and a package file,
// remembers both choices, then packs the folder. User-interface thread only.

#include "platform/ui/Dialogs.h"

#include <functional>
#include <string>

class CDirTreeCtrl;

class ExportDialog : public DialogBase {
public:
    enum : int { IDD = 157 };
    // The Browse button's file chooser (tests answer it): the chosen path, "" for Cancel.
    using BrowseHook = std::function<std::string(const std::string& folder, const std::string& name)>;
    static void SetBrowseHook(BrowseHook hook);

    // currentFolder: the folder chosen in the main frame's folder tree, opened in this one.
    explicit ExportDialog(std::string currentFolder, QWidget* parent = nullptr);

    // A package path always ends in ".tpf": another extension is replaced, none is added.
    static std::string WithPackageExtension(const std::string& path);

    BOOL OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(UINT id) override;

    const std::string& SourceFolder() const { return source_; }
    const std::string& TargetPath() const { return target_; }
    bool IncludeSubFolders() const { return subFolders_; }
    void SetTargetPath(const std::string& path);

private:
    void LoadExportSettings();
    void SaveExportSettings() const;
    void OnBrowse();

    std::string currentFolder_;
    CDirTreeCtrl* tree_ = nullptr;
    std::string source_;
    std::string target_;
    bool subFolders_ = true;
};

// Runs the dialog and, after OK, the export with its closing message.
void RunExport(const std::string& currentFolder, QWidget* parent);
// The Import command: a package chosen by the user unpacked into the template folder this user
// may add to (TemplateFolderForNew); true when a template was written.
bool RunImport(QWidget* parent);

#pragma once
// The recent pictures as thumbnails: the user picks some, and the editor window takes them into
// its image browser and opens the first. Double-clicking a picture picks it at once.
//
// Threads: the user-interface thread; the thumbnails come from the dialog's own loader thread.

#include "platform/ui/Dialogs.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CAddFileView;
class CThumbLoader;
class PlugInManager;

class COpenRecentImagesDlg : public DialogBase {
public:
    COpenRecentImagesDlg(QWidget* parent, PlugInManager& manager);
    ~COpenRecentImagesDlg() override;

    // Copies the paths; false for an empty table.
    bool SetFiles(const std::vector<std::string>& paths);
    void SetDisplayGamma(double gamma) { gamma_ = gamma; }
    // The paths picked, after IDOK.
    const std::vector<std::string>& Chosen() const { return chosen_; }
    CAddFileView* List() const { return list_; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    LRESULT WindowProc(Message& message) override;

private:
    // The double click or OK: ends the dialog (unless OK already does) with the selected paths.
    void TakeSelection();

    PlugInManager& manager_;
    std::vector<std::string> files_;
    std::vector<std::string> chosen_;
    double gamma_ = 1.0;
    std::unique_ptr<CThumbLoader> loader_;
    CAddFileView* list_ = nullptr;
    bool closingThroughOk_ = false;
};

// The dialog over the recent files: the paths picked, empty when cancelled. Tests answer it
// without a user; null restores the dialog.
using OpenRecentImagesRunner =
    std::function<std::vector<std::string>(QWidget* owner, const std::vector<std::string>& files)>;
void SetOpenRecentImagesRunner(OpenRecentImagesRunner runner);
std::vector<std::string> RunOpenRecentImagesDialog(QWidget* owner, PlugInManager& manager,
                                                   const std::vector<std::string>& files, double gamma);

#pragma once
// The exposure tool's job: the editing library's adjustment sheet, set on the first page for
// all pictures at once or for each in turn, applied to every page of every selected picture,
// each written back in its own format through the shared output rules. Its settings are named
// after the filter the caller gives ("EXPOSURE").
//
// Threads: user-interface thread only; the work runs inside the progress page.

#include "batch/BatchJob.h"
#include "batch/OutputOptions.h"
#include "editing/manager/CommandDocument.h"

#include <memory>
#include <string>
#include <vector>

class BatchProgressPage;
class CFilterDialog;
class IFilterBase;
class QProgressBar;

// A picture's own adjustment on the first page: its settings (made at its first visit) and
// whether the user chose to pass it over.
struct PerImageFilterSettings {
    std::unique_ptr<FilterSettings> settings;
    int skip = 0;
};

class FilterJob : public BatchJob, public BatchOutputOptions {
public:
    FilterJob(IBrowser* browser, std::list<std::string>* modified, std::list<std::string>* created,
              std::list<std::string>* deleted, const std::string& helpFile);
    ~FilterJob() override;

    // The wizard over the selection for the named filter; the settings are written after
    // Finish while SaveAsDefault is ticked. Answers the sheet's result.
    int Run(const std::string& keyPath, const std::string& defaultFolder, const CDirRefTable& selection,
            const std::string& filterName);
    void LoadSettings(const std::string& keyPath, const std::string& defaultFolder, const CDirRefTable& selection);
    void SaveSettings();
    // The title, subtitle, progress title and progress subtitle ids of the filter; false for a
    // filter the tool has no texts for.
    bool GetPageTitles(UINT ids[4]) const;

    std::string MakeOutputPath(const std::string& source) const;
    // True when the file was written; every failure leaves its line, a skip none.
    bool ProcessFile(int index, QProgressBar* pictureBar, BatchProgressPage* page);
    // The settings applied to item index: the common ones with ApplyToAll, else the item's own
    // (null when the first page never gave it any).
    FilterSettings* SettingsFor(int index);
    // One block per selected item, none made yet.
    void ResetPerImageSettings();

    int ApplyToAll = 0;
    std::string FilterName;
    std::string SettingsKey;
    // The hosted sheet, made and destroyed by the first page; the run applies it.
    IFilterBase* Sheet = nullptr;
    // The first page, told each full picture before its adjustment (its histogram); may be null.
    CFilterDialog* FirstPage = nullptr;
    std::vector<PerImageFilterSettings> PerImage;
    FilterSettings CommonSettings;

private:
    std::string ValueName(const char* stem) const { return FilterName + stem; }
    std::string SaveFailureText(const std::string& output, const std::string& errorText) const;
};

// True for the exposure filter, whose pictures are adjusted 24 or 64 bits deep.
bool IsExposureFilter(const std::string& name);

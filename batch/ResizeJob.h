#pragma once
// The resize tool: a three-page wizard (the settings page, the progress page, the finish page)
// that gives every selected picture a new size - a percentage of its own, a pixel size or a
// print size at a resolution, with four ways to fit a box - and writes it through the shared
// output rules, keeping the source's format, metadata, embedded data, audio and profile.
//
// Threads: user-interface thread only; the work runs inside the progress page.

#include "batch/BatchJob.h"
#include "batch/OutputOptions.h"

#include <string>

class BatchProgressPage;
class Image;
class QProgressBar;

struct PictureSize {
    int width = 0;
    int height = 0;
    bool operator==(const PictureSize&) const = default;
};

class ResizeJob : public BatchJob, public BatchOutputOptions {
public:
    enum : int { kPercentage = 0, kPixelSize = 1, kPrintSize = 2 };
    enum : int { kFitWidth = 0, kFitHeight = 1, kFitInside = 2, kFitCover = 3 };
    enum : int { kEnlargeOnly = 0, kReduceOnly = 1, kEnlargeOrReduce = 2 };

    ResizeJob(IBrowser* browser, std::list<std::string>* modified, std::list<std::string>* created,
              std::list<std::string>* deleted, const std::string& helpFile);
    ~ResizeJob() override;

    // The wizard over the selection; the settings are written after Finish while SaveAsDefault
    // is ticked. Answers the sheet's result.
    int Run(const std::string& keyPath, const std::string& defaultFolder, const CDirRefTable& selection);
    void LoadSettings(const std::string& keyPath, const std::string& defaultFolder);
    void SaveSettings();

    static PictureSize FitToBox(PictureSize picture, PictureSize box, int mode);
    // False (with its failure line) when the enlarge/reduce rule refuses the picture or the new
    // size has a side below one pixel.
    bool ComputeNewSize(PictureSize picture, const std::string& fileName, PictureSize* out);
    std::string MakeOutputPath(const std::string& source) const;
    bool CheckExistingOutput(std::string* output, HWND parent);
    // True when the file was written; every failure leaves its line.
    bool ProcessFile(int index, QProgressBar* pictureBar, BatchProgressPage* page);

    int KeepAspect = 1;
    int KeepAspectForPrint = 1;
    int Resolution = 3;
    int Unit = 0;
    int FitMode = kFitInside;
    int FitModeForPrint = kFitInside;
    int PercentApplyTo = 2;
    int EnlargeReduce = kEnlargeOrReduce;
    double PrintHeight = 4.0;
    double PrintWidth = 6.0;
    int Percent = 50;
    int PixelHeight = 600;
    int PixelWidth = 800;
    int Operation = kPixelSize;
    std::string SettingsKey;

private:
    PictureSize PercentageSize(PictureSize picture) const;
    bool PixelSize(PictureSize picture, const std::string& fileName, PictureSize* out);
    PictureSize PrintSize(PictureSize picture) const;
    std::string SaveFailureText(const std::string& output, const std::string& errorText) const;
};

// The dots per inch of a resolution index; 0 for an index outside 0..4.
int ResolutionDpi(int index);
// Inches per unit of a unit index (1 inch, 0.3937008 per centimetre, 0.03937008 per millimetre).
double UnitFactor(int unit);

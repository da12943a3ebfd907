#pragma once
// The rotate tool: a three-page wizard (the operation page with its preview, the progress page
// and the finish page) that turns or mirrors every selected picture by one of eight
// operations, chosen for all pictures at once or picture by picture. JPEG files are turned
// without re-encoding through the first encoder plug-in that exports "JPEGTrans" (whose
// sides are whole blocks, or every JPEG while Force is on); every other file is decoded page
// by page, turned and written again in its own format through the shared output rules. The
// result's orientation tag says 1 afterwards, so it is not turned twice when shown.
//
// Threads: user-interface thread only; the work runs inside the progress page.

#include "batch/BatchJob.h"
#include "batch/OutputOptions.h"
#include "imaging/Dib.h"
#include "writing/PictureFiles.h" // ReadExifRotateSetting

#include <string>
#include <vector>

class BatchProgressPage;
class Image;
class QProgressBar;

enum RotateOperation : int {
    RotateNone = 0,
    RotateLeft = 1,
    Rotate180 = 2,
    RotateRight = 3,
    RotateAuto = 4,
    FlipHorizontal = 5,
    FlipVertical = 6,
    RotateRightFlip = 7,
    RotateLeftFlip = 8,
    // What RotateAuto becomes when the decoder itself turns the picture by its orientation tag:
    // the decoded picture is taken as it comes.
    RotateAutoByDecoder = 9,
};

// One selected file's choice on the operation page.
struct RotateChoice {
    int operation = RotateNone;
    int allPages = 0;
};

class RotateJob : public BatchJob, public BatchOutputOptions {
public:
    RotateJob(IBrowser* browser, std::list<std::string>* modified, std::list<std::string>* created,
              std::list<std::string>* deleted, const std::string& helpFile);
    ~RotateJob() override;

    // The wizard over the selection; the settings are written after Finish while SaveAsDefault
    // is ticked. Answers the sheet's result.
    int Run(const std::string& keyPath, const std::string& defaultFolder, const CDirRefTable& selection);
    void LoadSettings(const std::string& keyPath, const std::string& defaultFolder, const CDirRefTable& selection);
    // moreThanOne: more than one file was selected (only then is ApplyToAll kept).
    void SaveSettings(bool moreThanOne);

    // The operation and the all-pages flag that apply to the file at the index.
    int OperationOf(int index) const;
    int AllPagesOf(int index) const;
    std::string MakeOutputPath(const std::string& source) const;
    // True when the file was written or a rule skipped it; false when it was not opened or not
    // written (with its failure line).
    bool ProcessFile(int index, QProgressBar* pictureBar, BatchProgressPage* page);

    int Force = 1;
    int CurrentOperation = RotateNone;
    int PreviousOperation = RotateNone;
    int UsePreviousOperation = 1;
    int ApplyToAll = 0;
    int AllPages = 0;
    std::string SettingsKey;
    std::vector<RotateChoice> Choices;

    // One file of the run, as the writers' callbacks see it.
    struct FileWork;

private:
    // The operation the file's orientation tag makes of RotateAuto; RotateNone when nothing
    // is to be done.
    static int ResolveAutoForFile(Image& image);
    bool TakesLosslessRoad(Image& image) const;
    bool WriteLossless(FileWork& work);
    bool WriteReencoded(FileWork& work);
};

// The operation RotateAuto stands for on the operation page: RotateAutoByDecoder while the
// switch is on, else orientation 6 turns right, 8 turns left, anything else nothing.
int ResolveAutoForPreview(Image& image, int exifRotate);
// The picture made by the operation (turned and mirrored as the operation says); null for
// the operations that change nothing (RotateNone, RotateAuto, RotateAutoByDecoder) and when
// the imaging call fails or is stopped.
Dib* TransformDib(const Dib* dib, int operation, ProgressCallback progress, void* context);
// The transform code of the jpegtran table for the operation (0 for those that turn nothing).
int JpegTransformCode(int operation);
// The EXIF orientation of the picture's first page; 0 when it has none.
int PictureOrientation(Image& image);

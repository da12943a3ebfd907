#pragma once
// Contact sheets written as picture files: each laid-out page through the chosen encoder, and
// beside it, when asked, an HTML fragment whose image map links every thumbnail to its file.
//
// Files never appear half-written: a sheet or a fragment goes to a temporary file in the target
// folder and takes the target's name only when it is complete, so a cancel or a failed encode
// leaves the folder as it was.
//
// Threads: the run is made on the print dialog's job thread; its questions go to the
// user-interface thread through the callbacks, which block the run until they are answered.

#include "platform/base/Types.h"
#include "writing/EncodeOptions.h"

#include <functional>
#include <string>
#include <vector>

class CPageRenderer;
class CPrintDlgState;
class PlugInManager;
class PrintProgress;

enum : LONG {
    kPageFileNew = 0,
    kPageFileExists = 183, // ERROR_ALREADY_EXISTS
    kPageFileNoPage = -1,
    kPageFileBadFolder = 3, // ERROR_PATH_NOT_FOUND
    kPageFileNotAFile = 5,  // ERROR_ACCESS_DENIED
};

// The file of page n (1-based) of a run of pageCount pages: page 1 is the base path; later
// pages put the number before the extension of the file name (Sheet.jpg, Sheet2.jpg), or at
// the end of a name without one (Sheet, Sheet2). Answers whether the file is new, exists
// already, the page does not exist, or the folder cannot take it.
LONG ContactSheetPageFileName(const std::string& base, int page, int pageCount, std::string* result);

// A file name as a relative link in a double-quoted HTML attribute: characters that would end
// the link, start a scheme or a fragment, or break the attribute are percent-encoded (UTF-8
// bytes for the rest of the world), and '&' becomes "&amp;". Plain names pass unchanged.
std::string HtmlAttributeLink(const std::string& fileName);

// One area of an image map: the thumbnail's rectangle in output pixels and its file.
struct ImageMapArea {
    int left = 0, top = 0, width = 0, height = 0;
    std::string path;
};

// The fragment: the picture element and the map, pieces separated by CR LF.
std::string ImageMapFragment(const std::string& picturePath, const std::vector<ImageMapArea>& areas);

class CContactSheetOutput {
public:
    CContactSheetOutput(CPrintDlgState& state, CPageRenderer& renderer, PlugInManager& plugIns)
        : state_(state), renderer_(renderer), plugIns_(plugIns)
    {
    }

    enum Result {
        kWritten, // every page written or skipped: the dialog ends
        kStopped, // the user cancelled a question or the progress: the dialog ends too
        kFailed,  // a file could not be made or written: the dialog stays with a fresh layout
    };

    std::string picturePath;
    std::string imageMapPath;
    bool imageMap = false;
    DWORD formatCode = 0;
    EncodeOptionsBlock options;
    PrintProgress* progress = nullptr; // null when the dialog is hidden

    // The overwrite question (its answer: IDYES, IDNO, IDCANCEL or IDC_YES_TO_ALL) and the
    // error messages (text, caption, type) on the user-interface thread.
    std::function<int(const std::string& question)> askOverwrite;
    std::function<void(const std::string& text, UINT caption, UINT type)> tell;

    Result Run();

private:
    enum Choice { kWrite, kSkip, kStop, kFail };
    Choice Decide(const std::string& base, int page, bool* allYes, std::string* path);
    std::vector<ImageMapArea> Areas(int page) const;
    bool WritePicture(const std::string& path, int page);
    void WriteImageMap(const std::string& htmlPath, const std::string& picture, int page) const;
    bool Cancelled() const;

    CPrintDlgState& state_;
    CPageRenderer& renderer_;
    PlugInManager& plugIns_;
};

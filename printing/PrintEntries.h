#pragma once
// The six ways in to printing: the caller fills a PrintRequest, hands its data-manager context and
// its directory entries or its pictures held in memory, and the modal print dialog runs on a copy
// of the request. Each answers 1 when the dialog ran, 0 when nothing was printed. The caller keeps
// everything it passed; its owner window is brought back to the front afterwards.
//
// Threads: user-interface thread only.

#include "platform/base/Types.h"
#include "platform/icm/DeviceIcm.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Window.h"

#include <functional>
#include <string>
#include <vector>

class CDataManagerContext;
class CDirRefTable;
class CPrintDlg;
class Image;
class ProgressDialog;

struct PrintRequest {
    HINSTANCE instance = nullptr;
    HWND owner = nullptr;             // none: the dialog prints on the calling thread
    std::string title;                // in captions and the print document's name
    std::string settingsKey;          // the program's key followed by "\PrintOptions"
    double scale = 1.0;               // the viewer's zoom
    int inMemory = 0;                 // the pictures are decoded images held in memory
    std::string reserved;             // copied, never used
    int colourManagement = 0;
    int proofing = 0;
    icm::HCOLORSPACE colorSpace = nullptr;
    std::string monitorProfile;
    std::string proofProfile;
    std::string printerProfile;
    RECT sourceRect{0, 0, 0, 0};      // in picture pixels; empty for the whole picture
    int show = 1;                     // 0 prints at once with the stored settings, never shown
    std::string helpFile;             // beside the program
    std::string moreOptionsPage;      // beside the program
    int colourButton = 1;             // the printer settings show their colour button
};

int PrintDirEntries(const PrintRequest& request, CDataManagerContext* context, const CDirRefTable* entries);
int PrintImageList(const PrintRequest& request, CDataManagerContext* context, const CDirRefTable* entries);
int PrintContactSheet(const PrintRequest& request, CDataManagerContext* context, const CDirRefTable* entries);
int ExportContactSheet(const PrintRequest& request, CDataManagerContext* context, const CDirRefTable* entries);
int PrintEditedImage(const PrintRequest& request, CDataManagerContext* context, const CDirRefTable* entries,
                     const std::vector<Image*>* pictures);
int PrintMemoryImage(const PrintRequest& request, const std::vector<Image*>* pictures);
// Pictures the caller has decoded or made itself, with every page in place (none at all too):
// the dialog runs on them as they are, reading nothing; 1.
int PrintHeldPictures(const PrintRequest& request, const std::vector<Image*>& pictures);

// Test seams: called with each built dialog before it runs (false: it does not run), and with the
// loading progress before each picture of the memory entries is read.
void SetPrintDialogHook(std::function<bool(CPrintDlg&)> hook);
void SetPictureLoadingHook(std::function<void(ProgressDialog&, int picture)> hook);

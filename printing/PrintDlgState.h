#pragma once
// CPrintDlgState: what the print dialog knows apart from its windows - the two layout records
// and their storage, the page metrics of the printer (or of the output picture), the text bands
// and fonts at device resolution, the preview's place, and the page table that the layout
// thread fills. The dialog holds one and runs its commands through it; everything here works
// without a window, so the rules are tested on their own.
//
// Modes: 1 full page, 2 contact sheet printed, 3 contact sheet written to picture files.
// Lengths are inches in modes 1 and 2 and output pixels in mode 3; every measure here is in
// device pixels.
//
// Threads: the user-interface thread owns the object. The layout thread (StartLayout) reads the
// records, metrics and fonts and writes only the page table, the page count, the failed flag
// and the grid limits; while it runs the owner changes none of them, and everything that
// rebuilds the pages first stops and joins it (StopLayout).
//
// A dialog gives up waiting for a slow thread when it closes; so the dialog holds its state
// through a shared pointer and the thread it starts holds another: a late thread ends its pass
// on a living object (and on pictures the state owns), never on a freed one. A state that is not
// shared (tests on the stack) is waited for without limit when it is destroyed.

#include "platform/base/Types.h"
#include "platform/print/Printers.h"
#include "platform/ui/Window.h"
#include "printing/PrintFormats.h"

#include <QFont>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDataManagerContext;
class CDirRefTable;
class Image;

// The messages the layout thread posts to the dialog: the page after the preview's page has
// begun (so the page on screen is complete), and the end of a layout (wParam the page count).
enum : UINT {
    WM_PRINT_PREVIEW_PAGE_READY = 1025,
    WM_PRINT_LAYOUT_DONE = 1026,
    WM_PRINT_CELL_READY = 1027,
};

// One picture page placed on one printed page.
struct PrintCell {
    Image* picture = nullptr;  // not owned
    int pictureIndex = 0;      // in the dialog's picture table and its entry table
    int pictureSubPage = 0;    // 0-based page of a multi-page picture
    int left = 0, top = 0;     // where the picture is drawn
    int cellLeft = 0, cellTop = 0;
    int width = 0, height = 0; // drawn size
    RECT caption{0, 0, 0, 0};
    RECT pictureBox{0, 0, 0, 0};
    std::string captionText;
    UINT captionFlags = 0;
    int rotated = 0;
    double cropX = 0.0;  // fraction of the source cut at each side
    double cropY = 0.0;
};

using PrintPage = std::vector<PrintCell>;

class CPrintDlgState : public std::enable_shared_from_this<CPrintDlgState> {
public:
    CPrintDlgState();
    ~CPrintDlgState();
    CPrintDlgState(const CPrintDlgState&) = delete;
    CPrintDlgState& operator=(const CPrintDlgState&) = delete;

    // ---- Formats and their storage (under settingsKey, below HKEY_CURRENT_USER)
    void LoadFullPageFormat();
    void SaveFullPageFormat();
    void LoadContactSheetFormat();
    void SaveContactSheetFormat();
    // The dialog's rectangle and maximised flag: under the settings key in the print modes,
    // its "\OutputContactSheet" sub-key in mode 3.
    RECT LoadWindowPlacement(const RECT& workArea);
    void SaveWindowPlacement(const RECT& window, bool maximized);

    // ---- Units and page metrics
    // The units list's choice (0 inches, 1 millimetres) for the current layout; false when
    // nothing changed (mode 3, or the unit it had).
    bool OnUnitChanged(int index);
    // Applies the current layout's unit to the unit factor.
    void ApplyUnitFactor();
    // A printer and its settings chosen: the metrics of that printer and medium, else (no
    // such printer) 30000 x 30000 pixels at 300 per inch with the offsets kept; the settings
    // are kept as the full-page record's, and the fonts made anew.
    void ChangePageSize(const char* printer, const DEVMODE* settings);
    // The metrics a printer reported (tests and the dialog's own printer code).
    void SetPageMetrics(const DeviceMetrics& metrics);
    // Mode 3: the output picture's size at 100 pixels per inch, and the fonts made anew.
    void ResetOutputPage();

    // ---- Geometry
    // The printable rectangle of the current layout's margins.
    RECT GetPrintableRect() const;
    // Reserves the header and footer bands in area (and in available's height) and measures
    // the caption band of a contact-sheet cell into *captionHeight. Always 1.
    int MeasureTextAreas(RECT* area, SIZE* available, int* captionHeight);
    // The three fonts of the current layout at the device's vertical density.
    void CreateTextFonts();
    // The device height of a font of that many points at that density (pixels per inch).
    static LONG DeviceFontHeight(LONG points, int density);
    // (w, h) fitted into (boxWidth, boxHeight) keeping its proportions; 0 x 0 when a side of
    // either is not positive.
    static void FitSize(int* width, int* height, int boxWidth, int boxHeight);
    // The room a drop shadow takes beyond a picture whose smaller side is size.
    static int GetDropShadowExtent(int size);
    // The text with the page-number and page-count tokens replaced.
    std::string ExpandPageMacros(const std::string& text, int page) const;
    // The preview area between the preview group box and the page-number edit (dialog client
    // coordinates), dx and dy the 7 x 12 dialog units in pixels.
    static RECT PreviewAreaFrom(const RECT& groupBox, const RECT& pageEdit, int dx, int dy);
    // Places the page at its aspect, centred, in the area.
    void PlacePreviewPage(const RECT& area);
    // A page position in the preview.
    POINT MapToPreview(int x, int y) const;

    // ---- Pagination
    // Stops a running layout (up to 3000 ms), empties the pages and starts the layout thread
    // at below-normal priority. False when a layout thread could not be stopped or started.
    bool StartLayout();
    // Asks the layout thread to stop and waits for it, up to timeoutMs; true when none runs.
    bool StopLayout(DWORD timeoutMs = 3000);
    bool IsLayoutRunning() const { return running_.load(); }
    // Asks the running pass to end before its next cell, keeping the pages made so far.
    void RequestLayoutStop() { layoutStop_.store(true); }
    // The id of the layout thread that was started and not yet joined; 0 when none.
    DWORD LayoutThreadId() const { return threadId_; }
    // Takes the pictures over: pictures then lists them in the same order.
    void OwnPictures(std::vector<std::unique_ptr<Image>> owned);
    // The two passes, run by the layout thread (and by tests directly).
    void RunFullPagePass();
    void RunContactSheetPass();

    // ---- State the dialog and its parts share
    int kind = kPrintKindBoth;
    int mode = 1;
    std::string settingsKey;
    FullPageFormat fullPage;
    ContactSheetFormat contactSheet;

    // The pictures (the dialog owns them) and, for pictures from files, their entries, one
    // for each picture in the same order.
    std::vector<Image*> pictures;
    // The pictures when the state owns them (the dialog's table, so a late layout thread still
    // reads living pictures); pictures then points at these.
    std::vector<std::unique_ptr<Image>> ownedPictures;
    CDataManagerContext* context = nullptr;
    const CDirRefTable* entries = nullptr;
    double scale = 1.0;          // the viewer's zoom
    RECT sourceRect{0, 0, 0, 0}; // part of the picture to print, empty for the whole
    int copiesPerPicture = 1;

    // Mode 3: the paths of the first sheet and of its image map, the folder they start in (the
    // first entry's), and the encoder's settings (empty until loaded for the current format).
    std::string outputPath, imageMapPath, outputFolder;
    std::vector<std::uint8_t> encodeOptions;

    // The user's locale when the dialog was made: its decimal separator (numeric edits accept it
    // beside a point) and whether it measures in metric.
    std::string decimalSeparator = ".";
    bool metric = false;

    float unitFactor = 1.0f;
    bool hasPrinter = false;
    LONG pageWidth = 30000, pageHeight = 30000;
    LONG pixelsPerInchX = 300, pixelsPerInchY = 300;
    LONG physicalOffsetX = 0, physicalOffsetY = 0;
    LONG screenPixelsPerInchX = 96, screenPixelsPerInchY = 96;

    int headerHeight = 0, footerHeight = 0;
    UINT headerFormat = 0, footerFormat = 0, captionFormat = 0;
    QFont captionFont, headerFont, footerFont;

    std::int32_t isMaximized = 1;  // as last stored; the dialog does not maximise itself from it
    RECT previewRect{0, 0, 0, 0};
    std::atomic<int> currentPage{1};  // the preview's page, 1-based

    // Written by the layout thread; read by the owner once it has ended (1026).
    std::vector<PrintPage> pages;
    int pageCount = 0;
    bool layoutFailed = false;
    // The grid limits changed by the last contact-sheet pass (the format dialog's sliders).
    bool columnsChanged = false, rowsChanged = false;

    // Where the layout thread posts 1025 and 1026; none in tests that run the passes directly.
    HWND window = nullptr;
    // The beep of a failed contact-sheet pass; called on the layout thread.
    std::function<void()> beep;

private:
    static unsigned LayoutThread(void* self);
    const std::string& CurrentTexts(int band) const;
    int MeasureBand(int band, const RECT& area, LONG available, UINT* format);
    int MeasureCaptionBand(const RECT& area, LONG available);
    LONG Density() const;
    bool StopRequested() const { return layoutStop_.load(); }
    void NotePagesStarted(std::size_t pagesBefore);
    std::string CaptionFor(int pictureIndex) const;

    // Full-page pass steps.
    bool FullPageArea(RECT* area);
    void LayOutFullPageCell(PrintCell& cell, const RECT& area);
    void MeasureFullPageCaption(PrintCell& cell, const RECT& area, int* captionHeight);
    bool FullPageOrientation(const RECT& area, int captionHeight, int sourceWidth, int sourceHeight);
    void FullPageSize(PrintCell& cell, Image* picture, int subPage, const RECT& area, int captionHeight, int sourceWidth,
                      int sourceHeight);
    void FullPagePlace(PrintCell& cell, const RECT& area, int captionHeight);
    RECT SourceRectOf(Image* picture, int subPage) const;
    bool CustomSize(double* width, double* height) const;
    double PictureResolution(Image* picture, int subPage, bool vertical) const;

    // Contact-sheet pass steps.
    struct Grid;
    bool ContactSheetGrid(Grid& grid);
    bool GridColumns(Grid& grid);
    bool GridRows(Grid& grid);
    bool PlaceContactSheetCell(const Grid& grid, PrintCell& cell, int column, int row);
    void TakeOverOutputPage();

    std::atomic<bool> layoutStop_{false};
    std::atomic<bool> running_{false};
    DWORD threadId_ = 0;        // the last layout thread, until it has been joined
    RECT previewArea_{0, 0, 0, 0};
};

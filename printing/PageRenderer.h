#pragma once
// CPageRenderer: the drawing of laid-out pages - the preview of full pages and contact sheets,
// one contact-sheet page at device size (a printed page or an output picture), one cell's
// picture on a device with its decode, gamma, resampling, colour matching and the printer's
// capability questions, the contact-sheet effects and the decoration pictures.
//
// Pages are drawn with QPainter. The preview maps page pixels onto the preview's image through a
// window/viewport transform and draws pictures without smoothing; a contact sheet at device size
// is drawn into a picture of the page, so its effects can work pixel by pixel.
//
// Threads: the preview is painted on the user-interface thread from pictures the preview thread
// decoded (PreviewPictures); device drawing runs on the print job's thread while the preview is
// not drawn. The renderer reads the state's records, metrics and page table, which change only
// while neither thread runs.

#include "platform/print/PrintDevice.h"
#include "printing/PrintDlgState.h"

#include <QImage>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

class Image;
class PlugInManager;
class PrintProgress;
struct ColourManagementBlock;

// Decoration pictures: the frame (13184) and the page background (13207).
enum : int {
    IDC_FRAME_PICTURE = 13184,
    IDC_BACKGROUND_PICTURE = 13207,
};

// The pictures of the preview's page, decoded at preview size by the preview thread.
class PreviewPictures {
public:
    void Put(const PrintCell& cell, const QImage& picture);
    QImage Get(const PrintCell& cell) const;
    void Clear();

private:
    mutable std::mutex lock_;
    std::map<std::pair<int, int>, QImage> pictures_;  // by picture index and page
};

// The decoded page as a 32-bit picture (a copy); null when the page holds no bitmap.
QImage DecodedPagePicture(Image* picture, int page);
// The picture as drawn into its cell: the source rectangle (page pixels, empty for the whole)
// cut out of the decoded bitmap, turned for a rotated cell, and cut to the cell's crop.
QImage PreparedCellPicture(const QImage& decoded, const PrintCell& cell, const RECT& sourceRect, LONG pageWidth,
                           LONG pageHeight, bool cropToFit);
// Converts the picture through the colour management of the request: to the printer's profile
// or to the monitor's, soft-proofed when proofing is on. Nothing when it is off.
void ColourMatch(QImage& picture, const ColourManagementBlock& colour, bool printer);
// The size a full page's picture is decoded at (Part of the print job's drawing): the full
// page, reduced when the source is more than twice the target both ways.
QSize FullPageDecodeSize(LONG pageWidth, LONG pageHeight, const RECT& source, int targetWidth, int targetHeight);

class CPageRenderer {
public:
    explicit CPageRenderer(CPrintDlgState& state) : state_(state) {}
    ~CPageRenderer();
    CPageRenderer(const CPageRenderer&) = delete;
    CPageRenderer& operator=(const CPageRenderer&) = delete;

    // ---- What the drawing needs of the dialog
    PlugInManager* plugIns = nullptr;  // makes the decoration pictures
    const ColourManagementBlock* colour = nullptr;
    bool inMemory = false;
    bool shown = true;             // decode failures are asked about only when shown (full pages)
    HWND owner = nullptr;          // of the questions
    std::string title;             // the dialog's title, for captions
    PrintProgress* progress = nullptr;  // the job's, while one runs
    bool firstLayoutDone = false;
    bool jobRunning = false;

    // ---- The preview, at the preview rectangle's size
    QImage PaintPreview(const PreviewPictures& pictures);
    QImage PaintFullPagePreview(const PreviewPictures& pictures);
    QImage PaintContactSheetPreview(int page, const PreviewPictures& pictures);

    // ---- Device drawing
    // Page n (1-based) of a contact sheet at device size, the sheet's corner at (0, 0); a null
    // picture before the first layout or without that page. canvas answers the printer's
    // capabilities (a plain canvas for output pictures).
    QImage RenderContactSheetPage(int page, PrintCanvas& device);
    // Draws the cell's picture on the canvas into its picture rectangle (moved by minus the
    // physical offsets with offset in mode 2, and always for full pages). 1 when drawn or the
    // user chose to go on, 0 when not drawn.
    int DrawCellPicture(const PrintCell& cell, PrintCanvas& canvas, bool offset, bool fullPage = false);
    // Header and footer of page n in the printable rectangle; a canvas is drawn on only when a
    // band is shown (a printer page that holds nothing else may take a JPEG file).
    void DrawBands(PrintCanvas& canvas, const RECT& printable, int page);
    // The cell's caption in the rectangle.
    void DrawCaption(PrintCanvas& canvas, const PrintCell& cell, const RECT& rect, UINT format);

    // ---- Decoration pictures: 1 when loaded (or already cached), 0 for another id or a
    // picture that cannot be decoded.
    int SetDecorationPicture(int id, const std::string& path);
    const QImage& FramePicture() const { return frame_.picture; }

private:
    struct Decoration {
        std::string path;
        QImage picture;
    };

    // The fields of the current layout's record that both layouts have.
    struct Common {
        std::string header, footer;
        bool useHeader = false, useFooter = false, useCaption = false;
        COLORREF headerColour = 0, footerColour = 0, captionColour = 0;
        bool useGamma = false;
        double gamma = 1.0;
        int netDpi = 0, filter = -1;
        bool maintainAspect = false, cropToFit = false, exifPrinting = false;
    };
    Common Current() const;
    void PaintFailedLayout(QImage& image);
    void PaintFullPageCell(QPainter& painter, const PrintCell& cell, const RECT& printable,
                           const PreviewPictures& pictures);
    void DrawContactSheet(QPainter& painter, QImage* pixels, PrintCanvas& canvas, int page, bool preview,
                          const PreviewPictures* pictures);
    void DrawBackground(QPainter& painter);
    void DrawSheetCell(QPainter& painter, QImage* pixels, PrintCanvas& canvas, const PrintCell& cell, bool preview,
                       const PreviewPictures* pictures);
    void DrawFrame(QPainter& painter, const PrintCell& cell);
    void DrawSheetPicture(QPainter& painter, PrintCanvas& canvas, const PrintCell& cell, const RECT& r, bool preview,
                          const PreviewPictures* pictures);
    QSize TileSize(const QImage& tile) const;
    bool CanDrawOn(PrintCanvas& canvas, bool raster);
    bool DecodeForDevice(Image* picture, const PrintCell& cell, bool fullPage);
    void DrawOnDevice(PrintCanvas& canvas, Image* picture, const PrintCell& cell, const QImage& decoded,
                      const QRect& target, bool fullPage, bool* drawn);
    bool PassThroughCandidate(Image* picture, const PrintCell& cell, bool fullPage) const;
    std::string Caption() const;

    CPrintDlgState& state_;
    Decoration frame_, background_;
};

#pragma once
// Where printed pages are drawn: a canvas over a QPainter (a picture in memory, the preview, an
// output contact sheet) and the print device that a print job opens on a printer - its document
// of pages drawn at the printer's resolution and handed to the spooler as one job.
//
// A device draws its pages into PDF documents in a private folder (0700) and delivers them when
// the document ends: CupsPrintDevice submits them to a CUPS queue as the documents of one job
// (cupsCreateJob with the options of the job's settings, cupsStartDocument, cupsFinishDocument;
// cupsCancelJob when the document is aborted or ends with nothing drawn); FilePrintDevice copies
// them into a folder, for runs without a print server. A JPEG file handed through unchanged
// becomes a page of its own - a PDF document holding the file's bytes where the picture was to
// be drawn - between the documents of the pages before and after it, so the pages keep their
// order. A queue without a driver is refused: the program has no data in its device's language.
//
// The painter's origin is the corner of the printable area, as on a printer: drawing at minus
// the physical offsets lands at the sheet's corner.
//
// Threads: a device is made, drawn and ended by one thread (the print job's).

#include "platform/base/Types.h"
#include "platform/print/Printers.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QPainter;
class QPdfWriter;

// RASTERCAPS bits that printing tests.
enum : DWORD {
    RC_BITBLT = 0x1,
    RC_STRETCHBLT = 0x800,
    RC_STRETCHDIB = 0x2000,
    kAllRasterCaps = RC_BITBLT | RC_STRETCHBLT | RC_STRETCHDIB,
};

class PrintCanvas {
public:
    explicit PrintCanvas(QPainter* painter = nullptr, DWORD rasterCaps = kAllRasterCaps)
        : painter_(painter), rasterCaps_(rasterCaps)
    {
    }
    virtual ~PrintCanvas() = default;
    PrintCanvas(const PrintCanvas&) = delete;
    PrintCanvas& operator=(const PrintCanvas&) = delete;

    // The current page's painter; null when none can be had.
    virtual QPainter* Painter() { return painter_; }
    DWORD RasterCaps() const { return rasterCaps_; }
    void SetRasterCaps(DWORD caps) { rasterCaps_ = caps; }
    // CHECKJPEGFORMAT: whether a JPEG file would go to the printer as it is. Never on a canvas.
    virtual bool CheckJpegFormat() { return false; }
    // Hands the file's bytes on unchanged, the picture stretched into target (cut to the clip
    // when one is set); false when the printer does not take them.
    virtual bool PassThroughJpeg(const std::string& path, const QRect& target) { return false; }
    // A picture stretched into the target without smoothing (the printer's own scaling), cut to
    // the clip when one is set (an empty one sets none).
    virtual void DrawPicture(const QRect& target, const QImage& picture);
    void SetPictureClip(const QRect& clip) { clip_ = clip; }
    // Text in the rectangle with Qt's alignment and wrap flags.
    virtual void DrawText(const QRect& rect, const QString& text, int flags);

protected:
    const QRect& PictureClip() const { return clip_; }

private:
    QPainter* painter_;
    DWORD rasterCaps_;
    QRect clip_;
};

// One document handed to the spooler.
struct SpoolDocument {
    std::string path;
    std::string format; // "application/pdf"
};

class PrintDevice : public PrintCanvas {
public:
    // The sheet and its resolution come from the metrics of the printer and its settings.
    PrintDevice(const std::string& printer, const DeviceMetrics& metrics);
    ~PrintDevice() override;

    // The job's settings, given before StartDoc: the printer-settings record (none leaves every
    // choice to the printer) and the copies of each page. True when the device makes the
    // copies itself, so each page is drawn once; false when the job must draw them.
    bool SetJobSettings(const DEVMODE* settings, int copies);

    // StartDoc: false when no private folder can be made or the spooler refuses the job.
    bool StartDoc(const std::string& name);
    bool StartPage();
    bool EndPage();
    // Ends the document and delivers what was drawn: false when nothing reached the spooler
    // (nothing was drawn, or the spooler refused it), the job then cancelled.
    bool EndDoc();
    // Drops the document: nothing is delivered, the spooler's job is cancelled.
    void AbortDoc();
    // Why the last StartDoc or EndDoc failed, in the spooler's words; empty when it gave none.
    const std::string& LastError() const { return lastError_; }

    QPainter* Painter() override;
    bool CheckJpegFormat() override;
    bool PassThroughJpeg(const std::string& path, const QRect& target) override;
    // Whether the printer takes JPEG data (document-format-supported lists image/jpeg).
    virtual bool AcceptsJpeg() { return acceptsJpeg_; }
    void SetAcceptsJpeg(bool accepts) { acceptsJpeg_ = accepts; }
    const DeviceMetrics& Metrics() const { return metrics_; }
    const std::string& PrinterName() const { return printer_; }
    int PagesEnded() const { return pagesEnded_; }

protected:
    // The spooler's side: whether it makes that many copies itself, a job opened, its documents
    // delivered in order, a job cancelled.
    virtual bool MakesCopies(int copies) { return false; }
    virtual bool OpenJob(const std::string& name) { return true; }
    virtual bool Deliver(const std::vector<SpoolDocument>& documents) = 0;
    virtual void CancelJob() {}
    void SetLastError(const std::string& text) { lastError_ = text; }
    // The settings given (none when none were) and the copies the device makes (1 when the
    // job draws them).
    const DEVMODE* Settings() const { return hasSettings_ ? &settings_ : nullptr; }
    int DeviceCopies() const { return deviceCopies_; }

private:
    bool BeginSegment();
    void EndSegment();
    void ForgetFiles();

    std::string printer_;
    DeviceMetrics metrics_;
    bool acceptsJpeg_ = false;
    std::string folder_;
    std::vector<SpoolDocument> documents_;
    std::unique_ptr<QPdfWriter> writer_;
    std::unique_ptr<QPainter> painter_;
    bool inDoc_ = false, inPage_ = false, pageDrawn_ = false, pageBegun_ = false, segmentHasPage_ = false;
    int pagesEnded_ = 0;
    DEVMODE settings_{};
    bool hasSettings_ = false;
    int deviceCopies_ = 1;
    std::string lastError_;
};

// Delivers to a CUPS queue.
class CupsPrintDevice : public PrintDevice {
public:
    CupsPrintDevice(const std::string& printer, const DeviceMetrics& metrics);
    ~CupsPrintDevice() override;
    bool AcceptsJpeg() override;

protected:
    bool MakesCopies(int copies) override;
    bool OpenJob(const std::string& name) override;
    bool Deliver(const std::vector<SpoolDocument>& documents) override;
    void CancelJob() override;

private:
    const PrinterCapabilities* Capabilities();

    int job_ = 0;
    int jpegAnswer_ = -1;
    int capabilitiesRead_ = 0; // 0 not asked, 1 known, -1 the printer did not say
    PrinterCapabilities capabilities_;
};

// Copies the documents into a folder as document1.pdf, document2.pdf, ... in order.
class FilePrintDevice : public PrintDevice {
public:
    FilePrintDevice(const std::string& folder, const DeviceMetrics& metrics);
    const std::vector<std::string>& Delivered() const { return delivered_; }

protected:
    bool Deliver(const std::vector<SpoolDocument>& documents) override;

private:
    std::string target_;
    std::vector<std::string> delivered_;
};

// How a print job gets its device: CUPS by default; tests install a maker of file devices (an
// empty maker restores CUPS).
using PrintDeviceMaker = std::function<std::unique_ptr<PrintDevice>(const std::string& printer, const DeviceMetrics& metrics)>;
void SetPrintDeviceMaker(PrintDeviceMaker maker);
std::unique_ptr<PrintDevice> MakePrintDevice(const std::string& printer, const DeviceMetrics& metrics);

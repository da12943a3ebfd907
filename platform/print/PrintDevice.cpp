#include "platform/print/PrintDevice.h"

#include "platform/files/Paths.h"
#include "platform/print/JpegPage.h"

#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cups/cups.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace fs = std::filesystem;

namespace {

std::mutex makerLock;
PrintDeviceMaker deviceMaker;

bool CopyFile(const std::string& from, const std::string& to)
{
    std::error_code error;
    return fs::copy_file(from, to, fs::copy_options::overwrite_existing, error) && !error;
}

}  // namespace

// ---- Canvas ------------------------------------------------------------------------------------

void PrintCanvas::DrawPicture(const QRect& target, const QImage& picture)
{
    QPainter* painter = Painter();
    if (!painter)
        return;
    painter->save();
    if (!clip_.isEmpty())
        painter->setClipRect(clip_, Qt::IntersectClip);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->drawImage(target, picture);
    painter->restore();
}

void PrintCanvas::DrawText(const QRect& rect, const QString& text, int flags)
{
    if (QPainter* painter = Painter())
        painter->drawText(rect, flags, text);
}

// ---- Device ------------------------------------------------------------------------------------

PrintDevice::PrintDevice(const std::string& printer, const DeviceMetrics& metrics)
    : printer_(printer), metrics_(metrics)
{
    metrics_.logPixelsX = std::max<LONG>(metrics_.logPixelsX, 1);
    metrics_.logPixelsY = std::max<LONG>(metrics_.logPixelsY, 1);
}

PrintDevice::~PrintDevice()
{
    EndSegment();
    ForgetFiles();
}

bool PrintDevice::SetJobSettings(const DEVMODE* settings, int copies)
{
    hasSettings_ = settings != nullptr;
    if (settings)
        settings_ = *settings;
    deviceCopies_ = copies > 1 && MakesCopies(copies) ? copies : 1;
    return deviceCopies_ > 1;
}

bool PrintDevice::StartDoc(const std::string& name)
{
    lastError_.clear();
    if (inDoc_ || files::MakeTempFolder(files::TempFolder(), "lumvex-print-", &folder_) != 0)
        return false;
    if (!OpenJob(name)) {
        ForgetFiles();
        return false;
    }
    inDoc_ = true;
    return true;
}

bool PrintDevice::StartPage()
{
    if (!inDoc_ || inPage_)
        return false;
    inPage_ = true;
    pageBegun_ = pageDrawn_ = false;
    return true;
}

// A page begins in the PDF only when something is drawn on it, so a page that went to the printer
// as a JPEG file leaves no blank page behind.
QPainter* PrintDevice::Painter()
{
    if (!inPage_)
        return nullptr;
    pageDrawn_ = true;
    if (!pageBegun_) {
        if (!writer_ && !BeginSegment())
            return nullptr;
        if (segmentHasPage_ && !writer_->newPage())
            return nullptr;
        segmentHasPage_ = pageBegun_ = true;
        painter_->resetTransform();
        painter_->translate(metrics_.physicalOffsetX, metrics_.physicalOffsetY);
    }
    return painter_.get();
}

bool PrintDevice::BeginSegment()
{
    const std::string path = folder_ + "/pages" + std::to_string(documents_.size() + 1) + ".pdf";
    writer_ = std::make_unique<QPdfWriter>(QString::fromStdString(path));
    writer_->setResolution(metrics_.logPixelsX);
    const QSizeF inches(static_cast<double>(metrics_.physicalWidth) / metrics_.logPixelsX,
                        static_cast<double>(metrics_.physicalHeight) / metrics_.logPixelsY);
    writer_->setPageSize(QPageSize(inches, QPageSize::Inch));
    writer_->setPageMargins(QMarginsF(0, 0, 0, 0));
    writer_->setCreator("Lumvex");
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(writer_.get())) {
        painter_.reset();
        writer_.reset();
        return false;
    }
    documents_.push_back({path, "application/pdf"});
    return true;
}

void PrintDevice::EndSegment()
{
    if (painter_ && painter_->isActive())
        painter_->end();
    painter_.reset();
    writer_.reset();
    segmentHasPage_ = false;
}

bool PrintDevice::EndPage()
{
    if (!inPage_)
        return false;
    if (!pageDrawn_ && !Painter())
        return false;
    inPage_ = false;
    ++pagesEnded_;
    return true;
}

bool PrintDevice::CheckJpegFormat()
{
    return inPage_ && !pageDrawn_ && AcceptsJpeg();
}

// The file goes on a page of its own, at the place and size the picture would have been drawn:
// a printer handed the file alone would print it at a size of its own choosing.
bool PrintDevice::PassThroughJpeg(const std::string& path, const QRect& target)
{
    if (!CheckJpegFormat())
        return false;
    const double x = 72.0 / metrics_.logPixelsX, y = 72.0 / metrics_.logPixelsY;
    const auto points = [&](const QRect& r) {
        return QRectF((r.left() + metrics_.physicalOffsetX) * x, (r.top() + metrics_.physicalOffsetY) * y,
                      r.width() * x, r.height() * y);
    };
    const QSizeF page(metrics_.physicalWidth * x, metrics_.physicalHeight * y);
    const std::string pdf = folder_ + "/picture" + std::to_string(documents_.size() + 1) + ".pdf";
    if (!WriteJpegPage(path, pdf, page, points(target), PictureClip().isEmpty() ? QRectF() : points(PictureClip())))
        return false;
    EndSegment();
    documents_.push_back({pdf, "application/pdf"});
    pageDrawn_ = true; // the page is the file's
    return true;
}

bool PrintDevice::EndDoc()
{
    if (!inDoc_)
        return false;
    if (inPage_)
        EndPage();
    EndSegment();
    inDoc_ = false;
    bool delivered = false;
    if (documents_.empty())
        CancelJob();  // a job with no document would wait in the queue for ever
    else
        delivered = Deliver(documents_);
    ForgetFiles();
    return delivered;
}

void PrintDevice::AbortDoc()
{
    EndSegment();
    if (inDoc_)
        CancelJob();
    inDoc_ = inPage_ = false;
    ForgetFiles();
}

void PrintDevice::ForgetFiles()
{
    documents_.clear();
    if (folder_.empty())
        return;
    std::error_code error;
    fs::remove_all(folder_, error);
    folder_.clear();
}

// ---- CUPS --------------------------------------------------------------------------------------

CupsPrintDevice::CupsPrintDevice(const std::string& printer, const DeviceMetrics& metrics)
    : PrintDevice(printer, metrics)
{
}

CupsPrintDevice::~CupsPrintDevice() = default;

bool CupsPrintDevice::AcceptsJpeg()
{
    if (jpegAnswer_ >= 0)
        return jpegAnswer_ == 1;
    jpegAnswer_ = 0;
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, PrinterName().c_str(), nullptr);
    if (!dest)
        return false;
    if (cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
        jpegAnswer_ = cupsCheckDestSupported(CUPS_HTTP_DEFAULT, dest, info, "document-format", CUPS_FORMAT_JPEG) ? 1 : 0;
        cupsFreeDestInfo(info);
    }
    cupsFreeDests(1, dest);
    return jpegAnswer_ == 1;
}

const PrinterCapabilities* CupsPrintDevice::Capabilities()
{
    if (capabilitiesRead_ == 0)
        capabilitiesRead_ = GetPrinterCapabilities(PrinterName().c_str(), &capabilities_) ? 1 : -1;
    return capabilitiesRead_ == 1 ? &capabilities_ : nullptr;
}

bool CupsPrintDevice::MakesCopies(int copies)
{
    const PrinterCapabilities* offered = Capabilities();
    return offered && copies <= offered->maxCopies;
}

bool CupsPrintDevice::OpenJob(const std::string& name)
{
    const PrinterCapabilities* offered = Capabilities();
    if (offered && offered->raw) {
        SetLastError("the printer has no driver");
        return false;
    }
    cups_option_t* options = nullptr;
    int count = 0;
    if (offered && Settings())
        for (const auto& [option, value] : JobOptions(*Settings(), *offered, DeviceCopies()))
            count = cupsAddOption(option.c_str(), value.c_str(), count, &options);
    job_ = cupsCreateJob(CUPS_HTTP_DEFAULT, PrinterName().c_str(), name.c_str(), count, options);
    cupsFreeOptions(count, options);
    if (job_ <= 0)
        SetLastError(cupsLastErrorString());
    return job_ > 0;
}

namespace {

bool SendFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    char buffer[65536];
    while (in) {
        in.read(buffer, sizeof buffer);
        const std::streamsize got = in.gcount();
        if (got > 0 && cupsWriteRequestData(CUPS_HTTP_DEFAULT, buffer, static_cast<size_t>(got)) != HTTP_STATUS_CONTINUE)
            return false;
    }
    return in.eof();
}

}  // namespace

bool CupsPrintDevice::Deliver(const std::vector<SpoolDocument>& documents)
{
    bool ok = true;
    for (std::size_t i = 0; i < documents.size() && ok; ++i) {
        const SpoolDocument& document = documents[i];
        const std::string name = fs::path(document.path).filename().string();
        const int last = i + 1 == documents.size() ? 1 : 0;
        ok = cupsStartDocument(CUPS_HTTP_DEFAULT, PrinterName().c_str(), job_, name.c_str(), document.format.c_str(),
                               last) == HTTP_STATUS_CONTINUE;
        const bool sent = ok && SendFile(document.path);
        ok = cupsFinishDocument(CUPS_HTTP_DEFAULT, PrinterName().c_str()) == IPP_STATUS_OK && sent;
    }
    if (!ok) {
        SetLastError(cupsLastErrorString());
        CancelJob();
    }
    return ok;
}

void CupsPrintDevice::CancelJob()
{
    if (job_ > 0)
        cupsCancelJob2(CUPS_HTTP_DEFAULT, PrinterName().c_str(), job_, 0);
    job_ = 0;
}

// ---- Files -------------------------------------------------------------------------------------

FilePrintDevice::FilePrintDevice(const std::string& folder, const DeviceMetrics& metrics)
    : PrintDevice("file", metrics), target_(folder)
{
}

bool FilePrintDevice::Deliver(const std::vector<SpoolDocument>& documents)
{
    for (const SpoolDocument& document : documents) {
        const std::string path = target_ + "/document" + std::to_string(delivered_.size() + 1) + ".pdf";
        if (!CopyFile(document.path, path))
            return false;
        delivered_.push_back(path);
    }
    return true;
}

// ---- Makers ------------------------------------------------------------------------------------

void SetPrintDeviceMaker(PrintDeviceMaker maker)
{
    std::lock_guard<std::mutex> guard(makerLock);
    deviceMaker = std::move(maker);
}

std::unique_ptr<PrintDevice> MakePrintDevice(const std::string& printer, const DeviceMetrics& metrics)
{
    {
        std::lock_guard<std::mutex> guard(makerLock);
        if (deviceMaker)
            return deviceMaker(printer, metrics);
    }
    return std::make_unique<CupsPrintDevice>(printer, metrics);
}

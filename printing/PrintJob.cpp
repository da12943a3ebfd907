#include "printing/PrintJob.h"

#include "platform/ui/Dialogs.h"
#include "printing/PrintResources.h"

#include <QPainter>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

QRect ToClipRect(const RECT& r)
{
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

RECT Moved(const RECT& r, LONG dx, LONG dy)
{
    return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// Marks the renderer busy with the job for as long as it runs.
class JobScope {
public:
    JobScope(CPageRenderer& renderer, PrintProgress* progress) : renderer_(renderer)
    {
        renderer_.progress = progress;
        renderer_.jobRunning = true;
    }
    ~JobScope()
    {
        renderer_.progress = nullptr;
        renderer_.jobRunning = false;
    }
    JobScope(const JobScope&) = delete;
    JobScope& operator=(const JobScope&) = delete;

private:
    CPageRenderer& renderer_;
};

}  // namespace

DeviceMetrics CPrintJob::Metrics() const
{
    DeviceMetrics metrics;
    metrics.physicalWidth = state_.pageWidth;
    metrics.physicalHeight = state_.pageHeight;
    metrics.logPixelsX = state_.pixelsPerInchX;
    metrics.logPixelsY = state_.pixelsPerInchY;
    metrics.physicalOffsetX = state_.physicalOffsetX;
    metrics.physicalOffsetY = state_.physicalOffsetY;
    return metrics;
}

bool CPrintJob::StartDocument(PrintDevice& device)
{
    return device.StartDoc(title + PrintString(IDS_PRINT_JOB));
}

// The settings the state keeps are those of the printer chosen last; another printer's are not
// given to this one.
bool CPrintJob::PrinterSettings(DEVMODE* settings) const
{
    const DevModeBuffer& stored = state_.fullPage.LastDevMode;
    return ReadOurDevMode(stored.data(), stored.size(), settings) && printer == settings->dmDeviceName;
}

int CPrintJob::Run()
{
    failure.clear();
    std::unique_ptr<PrintDevice> device = MakePrintDevice(printer, Metrics());
    if (!device)
        return kJobNotStarted;
    DEVMODE settings{};
    const bool known = PrinterSettings(&settings);
    const int drawnCopies = device->SetJobSettings(known ? &settings : nullptr, copies) ? 1 : std::max(copies, 1);
    if (!StartDocument(*device)) {
        failure = device->LastError();
        return kJobNotStarted;
    }
    JobScope busy(renderer_, progress);
    const int last = std::min<int>(to, static_cast<int>(state_.pages.size()));
    for (int page = std::max(from, 1); page <= last; ++page) {
        state_.currentPage.store(page);
        if (Cancelled())
            break;
        for (int copy = 0; copy < drawnCopies; ++copy) {
            const bool printed = state_.mode == 1 ? PrintFullPage(*device, page) : PrintContactSheetPage(*device, page);
            if (!printed)
                break;
        }
    }
    if (device->EndDoc() || Cancelled())
        return kJobPrinted;
    failure = device->LastError();
    return kJobNotDelivered;
}

RECT CPrintJob::DevicePrintable() const
{
    return Moved(state_.GetPrintableRect(), -state_.physicalOffsetX, -state_.physicalOffsetY);
}

bool CPrintJob::PrintFullPage(PrintDevice& device, int page)
{
    if (!device.StartPage()) {
        ReportPageFailure();
        return false;
    }
    const RECT printable = DevicePrintable();
    renderer_.DrawBands(device, printable, page);
    const PrintPage& cells = state_.pages[static_cast<std::size_t>(page) - 1];
    if (!cells.empty() && cells.front().picture) {
        const PrintCell& cell = cells.front();
        device.SetPictureClip(ToClipRect(printable));
        renderer_.DrawCellPicture(cell, device, true, true);
        device.SetPictureClip(QRect());
        renderer_.DrawCaption(device, cell, Moved(cell.caption, -state_.physicalOffsetX, -state_.physicalOffsetY),
                              cell.captionFlags);
    }
    if (!device.EndPage()) {
        ReportPageFailure();
        return false;
    }
    return true;
}

bool CPrintJob::PrintContactSheetPage(PrintDevice& device, int page)
{
    // Without progress a page that would not start is still drawn (and ends as it can).
    if (!device.StartPage() && progress) {
        ReportPageFailure();
        return false;
    }
    const QImage sheet = renderer_.RenderContactSheetPage(page, device);
    if (!sheet.isNull())
        device.DrawPicture(QRect(-state_.physicalOffsetX, -state_.physicalOffsetY, sheet.width(), sheet.height()), sheet);
    if (!device.EndPage()) {
        ReportPageFailure();
        return false;
    }
    return true;
}

void CPrintJob::ReportPageFailure()
{
    if (Cancelled())
        return;
    const int error = errno;
    AskUser(owner, error ? std::strerror(error) : PrintString(IDS_PRINT_FAILED), PrintString(IDS_PRINT_FAILED),
            MB_OK | MB_ICONASTERISK);
}

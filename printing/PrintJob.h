#pragma once
// CPrintJob: the laid-out pages of a print dialog sent to a printer as one spooler document -
// full pages drawn here (header, footer, the cell's picture clipped to the printable area, its
// caption), contact-sheet pages drawn whole by the page renderer - for every page of the range,
// as many times as copies were asked, with a progress that can cancel the job between pages.
//
// The abort test answers "go on" unless the user cancelled the progress: a run without progress
// (the hidden run of the command line) prints everything.
//
// Threads: Run is called on the job's thread (or, without an owner window, on the caller's); it
// reads the state and the renderer, which nothing else touches meanwhile. Questions go to the
// user-interface thread.

#include "platform/print/PrintDevice.h"
#include "printing/PageRenderer.h"
#include "printing/PrintDlgState.h"
#include "printing/PrintProgress.h"

#include <memory>
#include <string>

class CPrintJob {
public:
    CPrintJob(CPrintDlgState& state, CPageRenderer& renderer) : state_(state), renderer_(renderer) {}

    std::string printer;
    std::string title;
    HWND owner = nullptr;
    int from = 1, to = 1;  // 1-based, inclusive
    int copies = 1;
    // The progress of a shown dialog; null when the dialog runs hidden.
    PrintProgress* progress = nullptr;

    // The device metrics of the state's printer.
    DeviceMetrics Metrics() const;
    // Prints the range; 1 when the document went to the spooler, 0 when it could not start.
    int Run();

private:
    bool StartDocument(PrintDevice& device);
    bool Cancelled() const { return progress && progress->IsCancelled(); }
    RECT DevicePrintable() const;
    bool PrintFullPage(PrintDevice& device, int page);
    bool PrintContactSheetPage(PrintDevice& device, int page);
    void ReportPageFailure();

    CPrintDlgState& state_;
    CPageRenderer& renderer_;
};

#pragma once
// CPrintJob: the laid-out pages of a print dialog sent to a printer as one spooler document -
// full pages drawn here (header, footer, the cell's picture clipped to the printable area, its
// caption), contact-sheet pages drawn whole by the page renderer - for every page of the range,
// as many times as copies were asked, with a progress that can cancel the job between pages.
//
// The abort test answers "go on" unless the user cancelled the progress: a run without progress
// (the hidden run of the command line) prints everything. A document that never reached the
// spooler is a failure the caller reports, unless the user cancelled it.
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

// What a job's run answers.
enum : int {
    kJobNotStarted = 0,   // the spooler refused the document
    kJobPrinted = 1,      // the document went to the spooler, or the user cancelled it
    kJobNotDelivered = 2, // the pages were drawn but never reached the spooler
};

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
    // Prints the range with the printer settings the state keeps for that printer (each page
    // drawn once when the printer makes the copies, else copies times); kJobPrinted,
    // kJobNotStarted or kJobNotDelivered.
    int Run();
    // Why the last run failed, in the spooler's words; empty when it gave none.
    std::string failure;

private:
    bool StartDocument(PrintDevice& device);
    bool PrinterSettings(DEVMODE* settings) const;
    bool Cancelled() const { return progress && progress->IsCancelled(); }
    RECT DevicePrintable() const;
    bool PrintFullPage(PrintDevice& device, int page);
    bool PrintContactSheetPage(PrintDevice& device, int page);
    void ReportPageFailure();

    CPrintDlgState& state_;
    CPageRenderer& renderer_;
};

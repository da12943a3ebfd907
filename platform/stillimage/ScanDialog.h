#pragma once
// ScanDialog: a scanner's device dialog. It shows the scanner's SANE options that can be set
// (numbers, texts from a list, switches), a preview scanned at the lowest resolution, and a
// Scan button; every page scanned becomes one item (PNG bytes). OK hands the pages back.
//
// A dialog given a frame receiver hands every scan over as it comes, as the scanner sent it,
// and keeps no pages (the TWAIN source shows it so, without a modal loop).
//
// A scan runs on a worker while the dialog stays live: a progress bar follows the page, Cancel
// stops the scan (and only closes the dialog when no scan runs), and a scan that ends badly (a
// jam, an empty feeder, a cancel, an error) says so in the dialog, in SANE's words.
//
// Threads: the user-interface thread; the SANE calls go through the scanner's lock, on the
// worker while a scan runs.

#include "platform/stillimage/StillImage.h"

#include <QDialog>

#include <functional>
#include <vector>

class QFormLayout;
class QLabel;
class QProgressBar;
class QPushButton;

namespace stillimage {

class SaneSession;
struct SaneFrame;

class ScanDialog : public QDialog {
public:
    ScanDialog(SaneSession& session, QWidget* parent);

    // Scans the pages the scanner holds (one on a flatbed; a feeder until it is empty); false
    // when not one page could be scanned.
    bool Scan();
    // Scans one page at the lowest resolution into the preview.
    bool Preview();
    const std::vector<ItemPtr>& Pages() const { return pages_; }
    void SetFrameReceiver(std::function<void(std::vector<SaneFrame>&&)> receiver) { receiver_ = std::move(receiver); }
    // The option widgets' labels, in the form's order.
    std::vector<std::string> OptionTitles() const;
    // Sets an option by its SANE name from text (a number or a list entry); false when the
    // scanner refuses.
    bool SetOption(const std::string& name, const std::string& value);
    bool Scanning() const { return scanning_; }
    // What the dialog says of the last scan ("" after one that went well).
    std::string StatusText() const;
    QPushButton* CancelButton() const { return cancel_; }
    // Cancel stops a running scan; without one it closes the dialog.
    void reject() override;

private:
    void BuildOptions();
    void UpdateButtons();
    // Runs work (a scan through the session) on a worker, the dialog live until it ends; the
    // scan's end is then told in the status line.
    bool RunScan(const std::function<bool()>& work);

    SaneSession& session_;
    std::vector<ItemPtr> pages_;
    std::function<void(std::vector<SaneFrame>&&)> receiver_;
    std::size_t handedOver_ = 0;
    QFormLayout* form_ = nullptr;
    QWidget* formHolder_ = nullptr;
    QLabel* preview_ = nullptr;
    QLabel* count_ = nullptr;
    QLabel* status_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* scan_ = nullptr;
    QPushButton* previewButton_ = nullptr;
    bool scanning_ = false;
};

// Tests answer the dialog through the hook: it is called with the dialog in place of running
// it, and the dialog's result afterwards is the answer. A null hook runs the dialog.
void SetScanDialogHook(std::function<void(ScanDialog&)> hook);

} // namespace stillimage

#pragma once
// CPageSettingsDlg: the print dialog's page-settings tab - margins (held in inches, shown in
// the unit chosen), the picture's place on the page, copies of each picture and, for full
// pages, turning and fitting. Wrong input is corrected in place; every accepted change lays
// the pages out again.
//
// Threads: user-interface thread only.

#include "platform/ui/Dialogs.h"

class CPrintDlg;

enum : int {
    IDC_PAGE_POSITION = 13131,
    IDC_MARGIN_TOP = 13132,
    IDC_MARGIN_BOTTOM = 13133,
    IDC_MARGIN_LEFT = 13134,
    IDC_MARGIN_RIGHT = 13135,
    IDC_MARGIN_TOP_SPIN = 13136,
    IDC_MARGIN_BOTTOM_SPIN = 13137,
    IDC_MARGIN_LEFT_SPIN = 13139,
    IDC_MARGIN_RIGHT_SPIN = 13141,
    IDC_PICTURE_COPIES = 13142,
    IDC_PICTURE_COPIES_SPIN = 13143,
    IDC_AUTO_ROTATE = 13156,
    IDC_KEEP_ASPECT = 13158,
    IDC_CROP_TO_FIT = 13159,
    IDC_SHRINK_TO_FIT = 13160,
};

class CPageSettingsDlg : public DialogBase {
public:
    explicit CPageSettingsDlg(CPrintDlg* owner);

    bool Create();
    bool IsReady() const { return ready_; }
    void UpdateFromFormat();
    void EnableAspectOptions(bool enable);
    // The page's size in inches, as last worked out.
    double PageWidthInches() const { return pageWidth_; }
    double PageHeightInches() const { return pageHeight_; }

    bool OnCommand(UINT id) override;
    void OnControlNotify(int id, WORD code) override;
    LRESULT WindowProc(Message& message) override;
    void OnCancel() override {}
    void OnOK() override {}

private:
    void MeasurePage();
    void OnMarginEdit(int id);
    void OnCopiesEdit();
    void OnSpin(int spinId, int delta);
    float* Margin(int id);
    void SetNumber(int id, double value);

    CPrintDlg* owner_;
    bool ready_ = false;
    bool guard_[4] = {false, false, false, false};
    bool copiesGuard_ = false;
    double pageWidth_ = 0.0, pageHeight_ = 0.0;
};

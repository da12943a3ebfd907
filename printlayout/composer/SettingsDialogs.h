#pragma once
// The grid dialog (the page manager's grid: shown, snapping, colour and step) and the margin
// dialog (one page's margins).
//
// User-interface thread only.

#include "platform/ui/Dialogs.h"
#include "printlayout/engine/controls/EngineControls.h"

class CPage;
struct CLayoutSettings;

class GridDialog : public DialogBase {
public:
    enum : int { IDD = 134 };
    explicit GridDialog(CLayoutSettings& settings, QWidget* parent = nullptr);

    // The smallest step a unit allows: a finer grid would not be drawn.
    static double MinimumStep(int unit);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnControlNotify(int id, WORD code) override;

private:
    void OnUnitChange();

    CLayoutSettings& settings_;
    CFloatEdit width_, height_;
    CUnitComboBox units_;
    CColorButton colour_;
};

class MarginDialog : public DialogBase {
public:
    enum : int { IDD = 165 };
    explicit MarginDialog(CPage& page, QWidget* parent = nullptr);

    // Margins fit when none is negative and each pair leaves room on the paper.
    static bool MarginsFit(double left, double top, double right, double bottom, double width, double height);

    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    CPage& page_;
    CFloatEdit left_, right_, top_, bottom_;
};

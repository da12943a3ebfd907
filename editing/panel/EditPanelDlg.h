#pragma once
// CEditPanelDlg: the side panel of the editing mode. It holds the filter dialog (the open sheet
// with its buttons), the category chooser and the alternative chooser, and shows exactly one of
// them. For the photo editor's kind of host the filter dialog leaves the panel while a sheet is
// open: it moves to the panel's grandparent window, in the place of the panel's parent (the
// host's pane, hidden until a chooser comes back) when the grandparent lays out its children.
//
// Threads: the user-interface thread only.

#include "editing/panel/AltSelectionDlg.h"
#include "editing/panel/FilterDlg.h"
#include "editing/panel/SelectionDlg.h"

#include <QWidget>

class CEditPanelDlg : public QWidget {
public:
    enum : UINT { kTemplateId = 26013, kWidthUnits = 160, kHeightUnits = 301 };
    enum : int { kFilterPage = 0, kChooserPage = 1, kAltChooserPage = 2 };

    CEditPanelDlg();
    ~CEditPanelDlg() override;

    // The panel and its three dialogs as a child of parent; only the category chooser shown.
    BOOL Create(QWidget* parent);
    void ShowPage(int page);
    int GetShownPage() const { return shown_; }

    CFilterDlg* GetFilterDlg() { return &filter_; }
    CSelectionDlg* GetSelectionDlg() { return &chooser_; }
    CAltSelectionDlg* GetAltSelectionDlg() { return &altChooser_; }

    // The panel sizes itself to what it shows: the filter dialog around the open sheet, or the
    // chooser. Its holder gives it that room, or scrolls it; the filter dialog may be given less
    // height, as it scrolls its sheet above its buttons itself.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowFilterDialog();
    void ShowAltChooser();

    CFilterDlg filter_;
    CSelectionDlg chooser_;
    CAltSelectionDlg altChooser_;
    int shown_ = kChooserPage;
};

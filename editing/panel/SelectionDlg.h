#pragma once
// CSelectionDlg: the edit panel's main menu. A column of nine category links (exposure, colour,
// red eye, sharpness, noise, resize, crop, rotate, effects) opens the category's filter sheet
// through the editing manager; categories whose sheet has no page for the picture's pixel format
// are disabled, and pointing at one explains why. A link to the photo editor's help is shown only
// in the edition whose machine settings say "CompanyID" "1". Undo and Redo carry the step's name;
// a description area explains the link under the pointer. The content scrolls when the panel is
// shorter than it.
//
// Threads: the user-interface thread only.

#include "editing/manager/EditMgr.h"
#include "editing/view/LayerView.h" // the scroll codes
#include "platform/ui/Dialogs.h"

#include <QScrollBar>

#include <array>
#include <string>

class CHyperlinkBtn;

inline constexpr char kEditionKey[] = "SOFTWARE\\Qor Systems\\Lumvex\\70";
inline constexpr char kEditionValue[] = "CompanyID";
inline constexpr char kEditorHelpFile[] = "Quendral3_CS.chm";

class CSelectionDlg : public DialogBase {
public:
    enum : UINT { kTemplateId = 26012, kWidthUnits = 158, kHeightUnits = 326 };
    enum : int { kCategoryCount = 9, kLinkCount = 12, kMinStep = 5 };

    explicit CSelectionDlg(QWidget* parent = nullptr);

    BOOL Create(QWidget* parent);

    void SetEditMgr(IEditMgr* manager);
    void SetBitDepth(int pixelFormat) { pixelFormat_ = pixelFormat; }
    int GetBitDepth() const { return pixelFormat_; }
    void UpdateButtons();
    void UpdateUndoRedo();
    void SetTitle();
    void SetDescription(const std::string& text);
    const std::string& GetDescription() const { return description_; }
    bool HasDisabledCategory() const { return someDisabled_; }

    // The category of a link (26438..26446), or null.
    static const char* CategoryOf(int id);
    CHyperlinkBtn* Link(int id) const;
    // The pointer over the dialog's own surface, where no enabled link is.
    void OnSurfaceMouseMove(QPoint at);
    // The link commands.
    void OnLink(int id);
    // Whether the machine's edition shows the photo editor's help link.
    static bool EditionShowsEditorHelp();

    // Scrolling by the scroll bar's codes (SB_LINEUP ... SB_THUMBTRACK).
    void OnVScroll(int code, int thumb);
    int ScrollPosition() const { return scroll_; }
    int LineStep() const;
    int PageStep() const;
    int ContentExtent() const { return contentExtent_; }
    QScrollBar* ScrollBar() const { return scrollBar_; }
    QRect DescriptionArea() const { return descriptionArea_; }

    LRESULT WindowProc(Message& message) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildLinks();
    void Layout(int cx, int cy);
    void ScrollTo(int position);
    // The description of the link under the pointer (a link posted it hot).
    void OnLinkHot(HWND link);
    std::string LinkDescription(int index) const;
    bool CategoryAvailable(int index) const;

    std::array<CHyperlinkBtn*, kLinkCount> links_{};
    std::string description_ = " ";
    std::string redoLabel_;
    std::string undoLabel_;
    IEditMgr* manager_ = nullptr;
    int pixelFormat_ = 0;
    QColor panelColour_;
    QColor lineColour_;
    bool someDisabled_ = false;
    int scroll_ = 0;
    int clientHeight_ = 0;
    int contentExtent_ = 0;
    QRect descriptionArea_;
    int lastDescriptionHeight_ = 0;
    QScrollBar* scrollBar_ = nullptr;
};

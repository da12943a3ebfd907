#pragma once
// The contact-sheet format tab of the print dialog: a frame (CContactSheetFormatDlg) with a
// group box, and inside it a taller child (CContactSheetFormatDetailDlg) that scrolls on its own
// bar and edits the grid, the spacing, the thumbnail frame, the effects and the background of
// the contact-sheet record.
//
// Lengths are shown in the dialog's unit with two decimals when printing, and as whole pixels
// when the sheet is written to files.
//
// Threads: user-interface thread only.

#include "platform/ui/Dialogs.h"
#include "platform/ui/Window.h"

#include <QColor>

#include <array>
#include <functional>
#include <string>

class CPrintDlg;
class QPainter;
class QScrollBar;

enum : UINT {
    IDD_CONTACT_SHEET_FORMATS = 13004,
    IDD_CONTACT_SHEET_FORMAT_DETAIL = 13007,
    IDI_EFFECT_ON = 13011,
    IDI_EFFECT_PRESSED = 13012,
    IDI_EFFECT_OFF = 13013,
};

enum : int {
    IDC_SHEET_GROUP = 13166,
    IDC_SHEET_COLUMNS = 13167,
    IDC_SHEET_ROWS = 13168,
    IDC_SHEET_COLUMNS_TEXT = 13169,
    IDC_SHEET_SPACING_X = 13170,
    IDC_SHEET_ROWS_TEXT = 13171,
    IDC_SHEET_SPACING_Y = 13172,
    IDC_SHEET_SPACING_X_SPIN = 13173,
    IDC_SHEET_SPACING_Y_SPIN = 13174,
    IDC_SHEET_USE_FRAME = 13175,
    IDC_SHEET_FRAME_X = 13176,
    IDC_SHEET_FRAME_Y = 13177,
    IDC_SHEET_FRAME_X_SPIN = 13178,
    IDC_SHEET_FRAME_Y_SPIN = 13179,
    IDC_SHEET_FRAME_SOLID = 13180,
    IDC_SHEET_FRAME_TILED = 13181,
    IDC_SHEET_FRAME_COLOUR = 13182,
    IDC_SHEET_FRAME_BROWSE = 13184, // the renderer's frame picture id
    IDC_SHEET_SHADOW = 13185,
    IDC_SHEET_SHADOW_COLOUR = 13186,
    IDC_SHEET_BEVEL = 13188,
    IDC_SHEET_EDGE_FADE = 13190,
    IDC_SHEET_EDGE_FADE_COLOUR = 13192,
    IDC_SHEET_MATTE = 13194,
    IDC_SHEET_MATTE_COLOUR = 13196,
    IDC_SHEET_BACKGROUND_SOLID = 13200,
    IDC_SHEET_BACKGROUND_TILED = 13202,
    IDC_SHEET_BACKGROUND_COLOUR = 13204,
    IDC_SHEET_BACKGROUND_BROWSE = 13207, // the renderer's background picture id
    IDC_SHEET_SPACING_LABEL = 13213,
    IDC_SHEET_FRAME_LABEL = 13214,
    IDC_SHEET_FRAME_X_LABEL = 13215,
    IDC_SHEET_FRAME_Y_LABEL = 13216,
};

class CContactSheetFormatDetailDlg : public DialogBase {
public:
    CContactSheetFormatDetailDlg();

    // Builds the controls as a child of the frame; false when the template is missing.
    bool Create(CPrintDlg* owner, QWidget* parent);
    bool IsReady() const { return ready_; }

    // Fills every control from the contact-sheet record.
    void UpdateFromFormat();
    // The range 1..largest of a grid slider, its position and its value text.
    void SetColumnsSlider(int smallest, int largest, int position);
    void SetRowsSlider(int smallest, int largest, int position);

    // Scrolling of the content: the page is the visible height; codes as a scroll bar's (0 and 1
    // a line up and down, 2 and 3 a page, 4 and 5 the thumb's position).
    void SetPageHeight(int height);
    void OnVScroll(int code, int thumb);
    int ScrollPosition() const { return scrollPosition_; }
    int FullHeight() const { return fullHeight_; }
    QScrollBar* ScrollBar() const { return scrollBar_; }

    // Paints an owner-drawn colour button (the five colour buttons; false for any other id).
    bool DrawColourButton(int id, QPainter& painter, const QRect& rect, bool pressed, bool focused);
    // Whether a colour button counts as on, and the colour it edits.
    bool IsColourButtonOn(int id) const;

    bool OnCommand(UINT id) override;
    void OnControlNotify(int id, WORD code) override;
    LRESULT WindowProc(Message& message) override;
    void OnOK() override {}
    void OnCancel() override {}

    // The system colour dialog, replaceable by tests: starts at *colour, true with a choice.
    std::function<bool(COLORREF* colour)> chooseColour;
    // The picture browser, replaceable by tests: starts at the current path; answers the chosen
    // path (empty when none) and whether the chosen file could not be opened as a picture.
    std::function<std::string(const std::string& current, bool* notPicture)> browsePicture;
    // The layout's refresh; by default the print dialog's start of a layout.
    std::function<void()> refreshLayout;
    // The custom colours the colour dialog keeps while this dialog lives.
    std::array<COLORREF, 16> customColours{};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    double UnitFactor() const;
    bool InPixels() const;
    void ShowLength(int id, float value);
    void SetSlider(int id, int textId, int smallest, int largest, int position);
    void OnSlider(int id);
    void OnSpin(int spinId, int delta);
    void OnLengthEdit(int id);
    float* LengthField(int id);
    void ApplyFrameRule();
    void SetFill(bool frame, bool solid);
    void OnEffect(int id);
    void OnColourButton(int id);
    COLORREF* ColourField(int id);
    void OnBrowse(int id);
    bool RunColourDialog(COLORREF* colour);
    std::string RunPictureDialog(const std::string& current, bool* notPicture);
    void Refresh();
    void ScrollTo(int position);

    CPrintDlg* owner_ = nullptr;
    QScrollBar* scrollBar_ = nullptr;
    int fullHeight_ = 0;
    int scrollPosition_ = 0;
    int pageHeight_ = 0;
    bool ready_ = false;
};

class CContactSheetFormatDlg : public DialogBase {
public:
    explicit CContactSheetFormatDlg(CPrintDlg* owner);

    // Creates the detail dialog inside; false when that fails.
    bool Create();
    bool IsReady() const { return detail_->IsReady(); }
    CContactSheetFormatDetailDlg& Detail() { return *detail_; }

    void OnOK() override {}
    void OnCancel() override {}

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CPrintDlg* owner_;
    CContactSheetFormatDetailDlg* detail_; // a child window, owned by this one
};

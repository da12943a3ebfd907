#pragma once
// The editor window's small picture dialogs: New (the size, colour depth and canvas colour of
// a new picture), Canvas Size, Feather and Go To (a page of a multi-page picture). Each runs
// modally; tests answer them through the runners.
//
// Threads: the user-interface thread.

#include "platform/base/Types.h"

#include <QDialog>

#include <functional>

#include <array>

class CColorBtn;
class QAbstractButton;
class QComboBox;
class QLabel;
class QSpinBox;
struct CanvasSizeRequest;

class CNewDlg : public QDialog {
public:
    explicit CNewDlg(QWidget* parent);

    // 24, 16, 8, 4 or 1 for the colour-depth indexes 0 to 4.
    static WORD GetBitsPerPixel(int depthIndex);
    WORD GetBitsPerPixel() const { return GetBitsPerPixel(m_depth); }
    // Shows the members, and on OK takes them back; IDOK or IDCANCEL.
    int DoModal();

    unsigned m_width = 0;
    unsigned m_height = 0;
    int m_depth = 0;
    COLORREF m_colour = RGB(255, 255, 255);

    static constexpr unsigned kMinSide = 8;
    static constexpr unsigned kMaxSide = 4095;

private:
    QSpinBox* width_;
    QSpinBox* height_;
    QComboBox* depth_;
    CColorBtn* colour_;
};

class GotoPageDlg : public QDialog {
public:
    // count is the picture's page count; the spin box runs from 1 to it.
    GotoPageDlg(QWidget* parent, int count);
    int DoModal();

    int m_page = 0; // counted from 1
    int m_count = 0;

private:
    QSpinBox* page_;
};

// The New dialog over the choice: true on OK, with the choice filled. Null restores CNewDlg.
struct NewImageChoice {
    unsigned width = 0;
    unsigned height = 0;
    int depthIndex = 0;
    COLORREF colour = RGB(255, 255, 255);
};
using NewImageRunner = std::function<bool(QWidget* owner, NewImageChoice& choice)>;
void SetNewImageRunner(NewImageRunner runner);
bool RunNewImageDialog(QWidget* owner, NewImageChoice& choice);

// The Go To dialog: the page number chosen (from 1), or 0 when cancelled. Null restores
// GotoPageDlg.
using GotoPageRunner = std::function<int(QWidget* owner, int current, int count)>;
void SetGotoPageRunner(GotoPageRunner runner);
int RunGotoPageDialog(QWidget* owner, int current, int count);

// The canvas of the picture: its new size (1 to 4000 each way), where the picture sits in it
// and the colour of the area added. The colour button is offered only while a side grows.
class CCanvasSizeDlg : public QDialog {
public:
    explicit CCanvasSizeDlg(QWidget* parent);
    // Shows the members, and on OK takes them back; IDOK or IDCANCEL.
    int DoModal();

    int m_width = 0; // the picture's, shown only
    int m_height = 0;
    int m_newWidth = 0;
    int m_newHeight = 0;
    int m_anchor = 4; // 0..8, columns from the left, top to bottom in each
    COLORREF m_colour = RGB(255, 255, 255);

    static constexpr int kMinSide = 1;
    static constexpr int kMaxSide = 4000;
    // The anchor buttons' ids by anchor index.
    static constexpr std::array<int, 9> kAnchorIds = {2474, 2509, 2512, 2505, 2504, 2510, 2506, 2507, 2508};

    CColorBtn* ColourButton() const { return colour_; }
    QAbstractButton* AnchorButton(int index) const { return anchors_[static_cast<std::size_t>(index)]; }
    QSpinBox* NewWidthBox() const { return newWidth_; }
    QSpinBox* NewHeightBox() const { return newHeight_; }
    void SetAnchor(int index);

private:
    void UpdateColourButton();

    QLabel* width_;
    QLabel* height_;
    QSpinBox* newWidth_;
    QSpinBox* newHeight_;
    CColorBtn* colour_;
    std::array<QAbstractButton*, 9> anchors_{};
};

// The canvas-size dialog over the request; true on OK with the request filled. A palette
// picture's request offers its own colours: the pop-up shows them alone, without Other.
bool RunCanvasSizeDialog(QWidget* owner, CanvasSizeRequest& request);

// The feather width of a selection, 0 to 100.
class CFeatherDlg : public QDialog {
public:
    explicit CFeatherDlg(QWidget* parent);
    int DoModal();

    int m_value = 0;

private:
    QSpinBox* value_;
};

// The feather dialog over the width: true on OK with the width taken. Null restores CFeatherDlg.
using FeatherRunner = std::function<bool(QWidget* owner, int& width)>;
void SetFeatherRunner(FeatherRunner runner);
bool RunFeatherDialog(QWidget* owner, int& width);

// Command 1115: the program reads no metafiles, and says so plainly.
void ShowMetafileNotSupported(QWidget* owner);

#pragma once
// The editor window's small picture dialogs: New (the size, colour depth and canvas colour of
// a new picture) and Go To (a page of a multi-page picture). Each runs modally; tests answer
// them through the runners.
//
// Threads: the user-interface thread.

#include "platform/base/Types.h"

#include <QDialog>

#include <functional>

class CColorBtn;
class QComboBox;
class QSpinBox;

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

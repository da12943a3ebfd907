#pragma once
// Three buttons that dialogs use:
// - CColorBtn: a colour swatch with a drop-down arrow; a click opens CColorBtnDlg, a pop-up
//   palette of 20 colours (in most-recently-used order, shared by the whole program) with an
//   "other colour" button that opens the desktop's colour dialog;
// - CIconButton: a button showing an icon, with a tooltip from the string table;
// - CChoiceWindowBtn: an icon button that drops down CChoiceWindow, a check-box list of named
//   choices whose states go back into the button's choice table when it closes.
//
// Threads: user-interface thread only.

#include "platform/base/Types.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Dialogs.h"

#include <QFrame>
#include <QIcon>
#include <QPushButton>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QColorDialog;
class QListWidget;

enum : int {
    IDD_COLORBTN = 5100,
    IDC_COLOR_FIRST = 5101,  // the 20 cells: 5101 ... 5120, four to a row
    IDC_COLOR_OTHER = 5121,
    IDC_CHOICE_LIST = 1001,
};

class CColorBtn;

// The palette pop-up. Opened modally below its button; a press outside it cancels.
class CColorBtnDlg : public DialogBase {
public:
    static constexpr int kCells = 20;
    // The shared palette: colours, and ages 1 (most recently used) to 20.
    static std::array<COLORREF, kCells> colors;
    static std::array<BYTE, kCells> used;

    explicit CColorBtnDlg(CColorBtn* owner);

    // Serialised as 80 bytes of colours, then 20 bytes of ages. Loading refuses a block of
    // another size, or whose ages are not 1 to 20 each once.
    static std::vector<BYTE> SavePalette();
    static bool LoadPalette(const BYTE* data, std::size_t size);
    // The standard colours and ages.
    static void ResetPalette();
    static void ResetPaletteForTesting() { ResetPalette(); }

    // Cell i becomes the most recently used and the pop-up ends with IDOK.
    void OnColor(int cell);
    // The desktop's colour dialog: a colour of the palette chooses that cell; any other
    // replaces the least recently used one. Cancelling it returns to the pop-up.
    void OnOther();

    int Chosen() const { return chosen_; }
    void SetFullOpen(bool on) { fullOpen_ = on ? 1 : 0; }
    void SetOtherAllowed(bool on) { otherAllowed_ = on ? 1 : 0; }

    BOOL OnInitDialog() override;
    void OnCancel() override;

protected:
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Place();
    QPushButton* ButtonAt(const QPoint& position) const;
    void End(int result);

    CColorBtn* owner_;
    int chosen_ = -1;
    int fullOpen_ = 1;
    int otherAllowed_ = 1;
    QPushButton* pressed_ = nullptr;
};

class CColorBtn : public QPushButton {
public:
    explicit CColorBtn(QWidget* parent = nullptr);

    bool SubclassDlgItem(int id, QWidget* dialog);

    COLORREF GetColor() const { return currentcolor_; }
    void SetColor(COLORREF colour);
    // The palette pop-up, made on first use.
    CColorBtnDlg& Popup();
    // The desktop colour dialog behind the pop-up's Other button opens with its custom part
    // shown; the Other button is offered at all. Both on at first.
    void SetFullOpen(int on) { Popup().SetFullOpen(on != 0); }
    void SetOtherAllowed(int on) { Popup().SetOtherAllowed(on != 0); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void OnClicked();

    COLORREF currentcolor_ = RGB(255, 255, 255);
    std::unique_ptr<CColorBtnDlg> dialog_;
};

class CIconButton : public QPushButton {
public:
    explicit CIconButton(QWidget* parent = nullptr);

    bool SubclassDlgItem(int id, QWidget* dialog);

    void SetIcon(const QIcon& icon);
    void ReleaseButtonIcon();
    // The tooltip reads string id of the module; an empty or missing string changes nothing.
    void SetToolTip(HINSTANCE instance, UINT id, bool activate);
    bool IsToolTipActive() const { return toolTipActive_; }

private:
    QString toolTipText_;
    bool toolTipActive_ = false;
};

class CChoiceWindowBtn;

// The drop-down of a choice button: a check-box list that fills it. Enter, Escape or a click
// elsewhere closes it, and the check states go back to the button.
class CChoiceWindow : public QFrame {
public:
    explicit CChoiceWindow(CChoiceWindowBtn* owner);

    void SetDropRight(bool on) { dropRight_ = on; }
    void Fill();
    void Place();
    QListWidget* List() const { return list_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void WriteBack();

    QListWidget* list_;
    bool dropRight_ = false;
    CChoiceWindowBtn* owner_;
};

class CChoiceWindowBtn : public CIconButton {
public:
    struct Choice {
        std::int32_t value;
        std::string text;
    };

    explicit CChoiceWindowBtn(QWidget* parent = nullptr);
    ~CChoiceWindowBtn() override;

    bool SubclassDlgItem(int id, QWidget* dialog);

    void AddChoice(const char* text, std::int32_t value);
    int GetChoiceCount() const { return static_cast<int>(choices_.size()); }
    // 0 for an index outside the table.
    std::int32_t GetChoice(int index) const;
    // False (ERROR_INVALID_PARAMETER) for an index outside the table.
    bool SetChoice(int index, std::int32_t value);
    const std::string& GetChoiceText(int index) const { return choices_.at(static_cast<std::size_t>(index)).text; }
    void RemoveAllChoices();

    void SetDropRight(bool on) { dropRight_ = on; }
    // With auto-enable the button is enabled exactly while it holds a choice.
    void SetAutoEnable(bool on);

    // Makes the drop-down once, fills, places and shows it.
    void ShowChoices();
    CChoiceWindow* Window() const { return window_.get(); }

private:
    void AdjustEnabled();

    std::vector<Choice> choices_;
    bool dropRight_ = false;
    bool autoEnable_ = true;
    std::unique_ptr<CChoiceWindow> window_;
};

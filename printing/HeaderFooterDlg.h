#pragma once
// One printed text area of the print dialog's text tab (CHeaderFooterDlg, a child of the print
// dialog): the page header, the page footer or the caption of every picture, in the record of
// the current layout - whether it is printed, its text with macros, font and colour, alignment
// (for contact-sheet captions above or below the picture) and a fixed number of lines.
//
// Typing refreshes the layout half a second after the last key; every other change at once.
//
// Threads: user-interface thread only.

#include "platform/ui/Dialogs.h"
#include "printing/PrintFormats.h"

#include <QBasicTimer>

#include <functional>
#include <string>
#include <vector>

class CPrintDlg;
class QMenu;
class QPlainTextEdit;

enum : int {
    IDD_HEADER_FOOTER = 13005,
    IDC_TEXT_PRINTED = 13148,
    IDC_TEXT_INSERT = 13149,
    IDC_TEXT_FONT = 13150,
    IDC_TEXT_ALIGNMENT = 13151,
    IDC_TEXT_EDIT = 13152,
    IDC_TEXT_LINE_COUNT = 13153,
    IDC_TEXT_ALIGNMENT_LABEL = 13154,
    IDC_TEXT_POSITION = 13157,
    IDC_TEXT_FIXED_LINES = 13212,
};

enum : UINT {
    IDR_TEXT_MACROS = 13016,          // its first popup: the page macros
    IDR_EDITOR_CAPTION_FIELDS = 13017,  // the photo editor's caption fields
    ID_INSERT_PAGE_NUMBER = 13023,
    ID_INSERT_PAGE_COUNT = 13024,
};

// The fields of one text area in a layout record (both records name them alike).
struct PrintTextArea {
    std::string* text = nullptr;
    BYTE* printed = nullptr;
    LOGFONTA* font = nullptr;
    COLORREF* colour = nullptr;
    std::int8_t* alignment = nullptr;
    std::int32_t* lineCount = nullptr;
    std::int32_t* fixedLines = nullptr;
};

class CHeaderFooterDlg : public DialogBase {
public:
    enum : int { kHeader = 0, kFooter = 1, kCaption = 2 };

    explicit CHeaderFooterDlg(QWidget* parent);

    // Creates the window inside parent for the kind; the owner is parent's parent, the print
    // dialog. False without one.
    bool Create(int kind, QWidget* parent);
    bool IsReady() const { return ready_; }
    int Kind() const { return kind_; }
    // Fills the controls from the current layout's record.
    void UpdateFromFormat();

    // ---- What a test replaces: the font dialog (the font's lfHeight in points on entry and
    // return), the property picker (the text of the chosen placeholders) and a popup menu's
    // run (the chosen command, 0 for none).
    std::function<bool(LOGFONTA& font, COLORREF& colour)> chooseFont;
    std::function<bool(std::string* placeholders)> pickProperties;
    std::function<UINT(QMenu& menu, const QPoint& at)> runMenu;
    // The layout's refresh; by default the print dialog's start of a layout.
    std::function<void()> refreshLayout;

    // The photo editor's caption button: its fields menu, each metadata command enabled only
    // when one of the pictures carries the command's metadata id.
    bool photoEditorMenu = false;
    std::function<bool(int metadataId)> pictureCarries;

    bool OnCommand(UINT id) override;
    void OnControlNotify(int id, WORD code) override;
    void OnOK() override {}
    void OnCancel() override {}

protected:
    void timerEvent(QTimerEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PrintTextArea Area() const;
    QPlainTextEdit* TextEdit() const;
    void ApplyEnabling();
    void OnPrinted();
    void OnTextChanged();
    void OnAlignment();
    void OnPosition();
    void OnFixedLines();
    void OnLineCount();
    void OnFont();
    void OnInsert();
    void InsertText(const std::string& text);
    UINT RunMenu(QMenu& menu);
    bool RunFontDialog(LOGFONTA& font, COLORREF& colour);
    bool RunPropertyPicker(std::string* placeholders);
    void Refresh();
    void LayOut();

    CPrintDlg* owner_ = nullptr;
    int kind_ = 0;
    bool ready_ = false;
    bool filling_ = false;
    QBasicTimer typing_;
};

// The text of a photo-editor caption command (13026-13057) and the metadata id a picture must
// carry for it to be enabled (0: always enabled); false for another command.
bool EditorCaptionField(UINT command, UINT* stringId, int* metadataId);

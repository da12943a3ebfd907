#pragma once
// The header and footer lines drawn over the viewer's picture (and, as a second set of
// settings, over slide shows): a text template with metadata placeholders, expanded for the
// current picture and drawn in a chosen font and colour, left, centred or right, optionally on
// a filled box. The settings live in the user's program key as fourteen values per kind, named
// by the kind's prefix ("ViewerCaption", "SlideShowCaption") and the field; the fonts are kept
// as Qt font descriptions.
//
// Threads: user-interface thread only.

#include "model/DirEntry.h"
#include "platform/base/Types.h"
#include "platform/ui/Dialogs.h"

#include <QFont>

#include <functional>
#include <string>

class QPainter;
class CDataManagerContext;

struct TextOverlayPart {
    std::string text;
    QFont font;
    COLORREF textColor = 0;
    int showBackground = 1;
    COLORREF backColor = 0;
    int horzPos = 1; // 0 left, 1 centre, 2 right
    int enabled = 0;
};

// The kinds of settings.
enum : int {
    kViewerCaption = 0,
    kSlideShowCaption = 1,
};

class TextOverlaySettings {
public:
    // Both parts with the defaults of missing values.
    TextOverlaySettings();

    // Reads the fourteen values of the kind below the root key (the current user's); a missing
    // value takes its default, a font that does not parse the menu font. 0 for an unknown kind.
    int Load(const char* rootKey, int kind);
    // Writes all fourteen values; 0 for an unknown kind or when the key cannot be written.
    int Save(const char* rootKey, int kind) const;
    // Replaces the text of each enabled, non-empty part by its expansion for the entry (empty
    // for an empty entry), with the context's metadata manager and custom date and time
    // formats. 1.
    int Expand(CDataManagerContext* context, const DirEntryRefCountPtr& entry);
    // Draws the header, then the footer into the area, reporting the boxes drawn (empty for a
    // part not drawn). 1.
    int Draw(QPainter& painter, const RECT& area, RECT* headerBox, RECT* footerBox) const;
    void SetFooterEnabled(int value) { footer.enabled = value; }

    // The font a missing or unreadable font value gives.
    static QFont MenuFont();

    TextOverlayPart header;
    TextOverlayPart footer;

private:
    RECT DrawPart(QPainter& painter, const RECT& area, const TextOverlayPart& part, bool atBottom) const;
};

// The value-name prefix of a kind; null for an unknown kind.
const char* TextOverlayPrefix(int kind);

// Dialog 110: edits one kind of settings, saved on OK.
class CTextOverlaysDlg : public DialogBase {
public:
    enum : int {
        kHeaderEnabled = 3044,
        kHeaderAlign = 3045,
        kHeaderBackground = 3046,
        kHeaderColor = 3047,
        kHeaderText = 3048,
        kHeaderInsert = 3049,
        kHeaderFont = 3050,
        kFooterEnabled = 3051,
        kFooterAlign = 3052,
        kFooterBackground = 3053,
        kFooterColor = 3054,
        kFooterText = 3055,
        kFooterInsert = 3056,
        kFooterFont = 3057,
        kHeaderAlignLabel = 3058,
        kHeaderTextLabel = 3059,
        kFooterAlignLabel = 3060,
        kFooterTextLabel = 3061,
        kHelpButton = 9,
    };

    // Answers the placeholders of the metadata fields the user picks; false when cancelled.
    using FieldPicker = std::function<bool(QWidget* parent, std::string* placeholders)>;

    CTextOverlaysDlg(int kind, CDataManagerContext* context, QWidget* parent);
    void SetFieldPicker(FieldPicker picker) { fieldPicker_ = std::move(picker); }
    CDataManagerContext* GetContext() const { return context_; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    const TextOverlaySettings& Settings() const { return settings_; }
    // Reads the controls into the settings (the dialog's data exchange).
    void ReadControls();
    // Enables the controls by the two switches and the background boxes.
    void ApplyEnableRules();

protected:
    // The font and colour choosers and the metadata picker; false when cancelled.
    virtual bool ChooseFont(QFont* font, COLORREF* color);
    virtual bool ChooseColor(COLORREF* color);
    virtual bool PickFields(std::string* placeholders);

private:
    void BuildControls();
    void WriteControls();
    void InsertFields(int editId);

    int kind_;
    CDataManagerContext* context_;
    TextOverlaySettings settings_;
    FieldPicker fieldPicker_;
};

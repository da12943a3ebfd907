#pragma once
// CAltSelectionDlg: the edit panel's main menu for the photo editor's kind of host, an HTML page
// of category links with the photo correction wizard's link above them. Pointing at a link
// shows the category's name and description, or the colour-depth notice when the category has
// no page for the picture; a click on an available link opens the category's sheet, and on the
// wizard's link (24-bit pictures only) sends the host's main window its wizard command.
//
// The page is a bundled HTML text shown in a QTextBrowser: each SPAN of class "filter" becomes
// an anchor with the same id; the pointer over an anchor arrives as highlighted(url), leaving it
// as an empty url, a click as anchorClicked. Texts and colours are written into the page each
// time it changes, escaped for HTML.
//
// Threads: the user-interface thread only.

#include "editing/manager/EditMgr.h"
#include "platform/ui/Dialogs.h"

#include <map>
#include <string>

class QTextBrowser;
class QUrl;

inline constexpr UINT kPhotoCorrectionWizardCommand = 1190;

class CAltSelectionDlg : public DialogBase {
public:
    enum : UINT { kTemplateId = 26024, kPageId = 26206, kWidthUnits = 160, kHeightUnits = 200 };

    explicit CAltSelectionDlg(QWidget* parent = nullptr);

    BOOL Create(QWidget* parent);

    void SetEditMgr(IEditMgr* manager) { manager_ = manager; }
    void SetHostKind(int kind) { hostKind_ = kind; }
    int GetHostKind() const { return hostKind_; }
    void SetPixelFormat(int code, BOOL refresh);
    int GetPixelFormat() const { return pixelFormat_; }

    // Every link coloured by its availability; the texts end with the wizard's.
    void RefreshAll();
    void OnFilterHover(const std::string& id);
    void OnFilterClick(const std::string& id);
    void SetTitle();

    // The page as shown, and what it holds for an element (for the tests and the screenshots).
    QString PageHtml() const;
    std::string ElementText(const std::string& id) const;
    // 0x00RRGGBB as the page writes it.
    unsigned ElementColour(const std::string& id) const;
    bool ElementShowsHand(const std::string& id) const;
    QTextBrowser* Browser() const { return browser_; }

private:
    struct Element {
        std::string text;
        unsigned colour = 0;
        bool hand = false;
    };

    bool IsAvailable(const std::string& id) const;
    // The name goes to the panel's title span; the description (or the notice) and the colour
    // by availability. Answers the availability.
    bool ShowFilterInfo(const std::string& id, UINT nameId, UINT descriptionId);
    void OnHighlighted(const QUrl& url);
    void OnClicked(const QUrl& url);
    void Render();

    QTextBrowser* browser_ = nullptr;
    IEditMgr* manager_ = nullptr;
    int hostKind_ = 0;
    int pixelFormat_ = 0;
    std::map<std::string, Element> elements_;
    std::string hovered_;
    QString shownHtml_;
};

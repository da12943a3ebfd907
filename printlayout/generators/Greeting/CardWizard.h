#pragma once
// The greeting-card wizard: paper, orientation and one of the eleven card styles; then the
// frames of the card's pictures and its texts, on a preview of both pages.
//
// Used on the user-interface thread only.

#include "printlayout/generators/Greeting/CardPreview.h"
#include "printlayout/generators/common/WizardTemplate.h"

class CTool;
class QComboBox;
class QLabel;
class QListWidget;
class QRadioButton;

class CCardWizard : public CWizardTemplate {
public:
    CCardWizard(CardSettings* settings, CLayoutDoc* document);

    CardSettings* GetSettings() const { return settings_; }
    CardPreviewWnd* GetCardPreview() const { return cardPreview_; }
    // Makes the two pending pages, in the document's paper when it has pages, and the first
    // card; false when the page manager makes none.
    bool CreatePendingPages();

private:
    CardSettings* settings_;
    CardPreviewWnd* cardPreview_;
};

// The page turning under the preview, common to both pages.
class CCardPageTemplate : public CWizardPage {
public:
    enum : int { IDC_PREVIOUS = 6011, IDC_PAGE_LABEL = 6012, IDC_NEXT = 6013 };

    CCardPageTemplate(const char* title, DWORD buttons);
    BOOL OnSetActive() override;
    bool OnCommand(UINT id) override;
    void UpdatePageCounter();

protected:
    CCardWizard* CardWizard() const { return static_cast<CCardWizard*>(Sheet()); }
    CardPreviewWnd* CardPreview() const { return CardWizard()->GetCardPreview(); }

private:
    QPushButton* previous_;
    QLabel* pageLabel_;
    QPushButton* next_;
};

class CCardPageOne : public CCardPageTemplate {
public:
    enum : int { IDC_PAPER = 6001, IDC_PORTRAIT = 6003, IDC_LANDSCAPE = 6004, IDC_STYLE = 6014 };
    CCardPageOne();
    BOOL OnSetActive() override;

private:
    void SetPortrait(int portrait);
    void SelectCardStyle(int style);

    QComboBox* paper_;
    QRadioButton* portrait_;
    QRadioButton* landscape_;
    QListWidget* styles_;
    bool filled_ = false;
};

class CCardPageTwo : public CCardPageTemplate {
public:
    enum : int {
        IDC_ADD_FRAME = 6000,
        IDC_FRAMES = 6001,
        IDC_TEXTS = 6002,
        IDC_EDIT_TEXT = 6003,
        IDC_REMOVE_FRAME = 6004
    };
    CCardPageTwo();
    BOOL OnSetActive() override;
    bool OnCommand(UINT id) override;

private:
    void FrameSelected();
    // The command on the tool of the selected name on page 1 (with parent) and page 2 (without).
    void FrameCommand(int code);
    void EditText();

    QListWidget* frames_;
    QListWidget* texts_;
    QPushButton* addFrame_;
    QPushButton* removeFrame_;
    QPushButton* editText_;
};

// The first tool of the page carrying that display name; null when none does.
CTool* FindToolByName(CPage* page, const std::string& name);

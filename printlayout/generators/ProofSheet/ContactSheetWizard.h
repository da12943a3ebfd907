#pragma once
// The contact-sheet wizard: paper, orientation and more pictures; the grid, gaps, margins and
// unit; the header, footer and caption bands with their texts. The preview shows every page of
// the result, one at a time.
//
// Used on the user-interface thread only.

#include "printlayout/generators/ProofSheet/ContactSheetPreview.h"
#include "printlayout/generators/common/WizardTemplate.h"

#include <QDialog>

#include <cstdint>
#include <vector>

class GeneratorHost;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QRadioButton;
class QSlider;

class CCSWizard : public CWizardTemplate {
public:
    CCSWizard(ContactSheetSettings* settings, std::vector<CImageSignature>* images, CLayoutDoc* document,
              GeneratorHost* host);
    ~CCSWizard() override;

    ContactSheetSettings* GetSettings() const { return settings_; }
    ContactSheetPreviewWnd* GetSheetPreview() const { return preview_; }
    std::vector<CImageSignature>* GetImages() const { return images_; }
    GeneratorHost* GetHost() const { return host_; }
    const ContactSheetTemplates& GetTemplates() const { return templates_; }

    // Makes the pending page on the preview (the document's paper when it has pages) with the
    // printer's margins when they are used; the caller owns it. Null when none is made.
    CPage* CreatePendingPage();
    // The host sets the preview page's margins to the printer's; the settings take them.
    void ApplyPrinterMargins();
    // The band templates' texts saved, cut to their limit.
    void SaveTexts() const;

private:
    ContactSheetSettings* settings_;
    std::vector<CImageSignature>* images_;
    GeneratorHost* host_;
    ContactSheetPreviewWnd* preview_;
    ContactSheetTemplates templates_;
};

// The common part of the contact sheet's pages: the page label and the page buttons under the
// preview.
class CCSWPageTemplate : public CWizardPage {
public:
    enum : int { IDC_PREVIOUS = 5020, IDC_PAGE_LABEL = 5021, IDC_NEXT = 5022 };

    CCSWPageTemplate(const char* title, DWORD buttons);
    BOOL OnSetActive() override;
    bool OnCommand(UINT id) override;

protected:
    CCSWizard* SheetWizard() const { return static_cast<CCSWizard*>(Sheet()); }
    ContactSheetSettings* Settings() const { return SheetWizard()->GetSettings(); }
    ContactSheetPreviewWnd* SheetPreview() const { return SheetWizard()->GetSheetPreview(); }
    void UpdatePageLabel();
    // Display units: 2 (millimetres) when metric, else 1 (inches).
    int DisplayUnit() const;

private:
    QPushButton* previous_;
    QLabel* pageLabel_;
    QPushButton* next_;
};

class CCSPageZero : public CCSWPageTemplate {
public:
    enum : int { IDC_PAPER = 5003, IDC_PORTRAIT = 5004, IDC_LANDSCAPE = 5005, IDC_ADD_PICTURES = 5029 };
    CCSPageZero();
    BOOL OnSetActive() override;
    bool OnCommand(UINT id) override;

private:
    void SetPortrait(int portrait);

    QComboBox* paper_;
    QRadioButton* portrait_;
    QRadioButton* landscape_;
    bool filled_ = false;
};

class CCSPageOne : public CCSWPageTemplate {
public:
    enum : int {
        IDC_ROWS = 5003,
        IDC_COLUMNS = 5004,
        IDC_VERTICAL = 5017,
        IDC_HORIZONTAL = 5018,
        IDC_PRINTER_MARGINS = 5014,
        IDC_UNIT = 5035,
        IDC_TOP = 5019,
        IDC_BOTTOM = 5023,
        IDC_LEFT = 5025,
        IDC_RIGHT = 5024,
    };
    CCSPageOne();
    BOOL OnSetActive() override;

private:
    void Fill();
    void GridChanged();
    // A shown length taken back in real units; stored (and the preview rebuilt) only when it
    // differs by 0.009 or more.
    void TakeLength(QDoubleSpinBox* edit, double& stored);
    void UnitChanged(int index);
    // The margin edits from the settings' margins, with their limits (half the page).
    void ShowMargins();
    void TakeMargin(int side);

    QSlider* rows_;
    QSlider* columns_;
    QLabel* rowsLabel_;
    QLabel* columnsLabel_;
    QDoubleSpinBox* vertical_;
    QDoubleSpinBox* horizontal_;
    QCheckBox* printerMargins_;
    // Top, bottom, left, right.
    QDoubleSpinBox* margins_[4];
    QComboBox* unit_;
    bool filled_ = false;
};

class CCSPageTwo : public CCSWPageTemplate {
public:
    enum : int {
        IDC_HEADER = 5014,
        IDC_FOOTER = 5015,
        IDC_CAPTION = 5016,
        IDC_HEADER_TEXT = 5025,
        IDC_FOOTER_TEXT = 5026,
        IDC_CAPTION_TEXT = 5027,
        IDC_HEADER_HEIGHT = 5045,
        IDC_FOOTER_HEIGHT = 5018,
        IDC_CAPTION_HEIGHT = 5019,
        IDC_FRAME_STYLE = 5041,
    };
    CCSPageTwo();
    BOOL OnSetActive() override;
    bool OnCommand(UINT id) override;
    BOOL OnWizardFinish() override;

private:
    struct Band {
        QCheckBox* box;
        QDoubleSpinBox* height;
        int ContactSheetSettings::*flag;
        double ContactSheetSettings::*size;
    };
    void EditText(int band);
    // The frame style every thumbnail takes, chosen on the image-style template.
    void EditFrameStyle();

    Band bands_[3] = {};
    bool filled_ = false;
};

// The real length a shown value in display unit stands for, and back.
double ShownToReal(double shown, int unit);
double RealToShown(double real, int unit);

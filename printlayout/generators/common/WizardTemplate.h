#pragma once
// What the generator modules share beyond the generation frame: the export marker of their
// seven functions, the copy of a text into a caller's buffer, the paper list of the page
// manager, the wizard sheet whose pages show one live preview, and the page warning dialog.
//
// Used on the user-interface thread only.

#include "platform/ui/Dialogs.h"

#include <string>
#include <vector>

class CLayoutDoc;
class PreviewWindow;
class QBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

#define GENERATOR_EXPORT extern "C" __attribute__((visibility("default")))

// Copies text into buffer (cut to size - 1 bytes on a UTF-8 character boundary, always
// terminated); the bytes copied, 0 for no buffer or no room.
int CopyCStringToBuffer(const std::string& text, char* buffer, int size);

// One entry per paper style of every page library, libraries and styles in order.
std::vector<std::string> PaperStyleNames();

// The first template's paper position in PaperStyleNames and its "Portrait" flag; false for a
// document without pages or template.
bool DocumentPaper(CLayoutDoc* document, int& pageStyle, int& portrait);

// Makes the engine's page warning the dialog of the generation frame.
void UsePageWarningDialog();

// The wizard of a generator: pages one at a time, the preview shown on the active page, the
// zoom flags kept across pages.
class CWizardTemplate : public PropertySheet {
public:
    CWizardTemplate(const char* caption, CLayoutDoc* document, int* pageStyle, int* portrait);

    // The sheet takes the preview.
    void SetPreview(PreviewWindow* preview);
    PreviewWindow* GetPreview() const { return preview_; }
    CLayoutDoc* GetDocument() const { return document_; }
    int* GetPageStyle() const { return pageStyle_; }
    int* GetPortrait() const { return portrait_; }
    // Runs the sheet; true when it ended with Finish.
    bool RunWizard();

private:
    CLayoutDoc* document_;
    int* pageStyle_;
    int* portrait_;
    PreviewWindow* preview_ = nullptr;
};

// A wizard page: its controls on the left, the sheet's preview with + and - and the zoom label
// on the right while it is active.
class CWizardPage : public PropertyPage {
public:
    enum : int { IDC_ZOOM_IN = 4012, IDC_ZOOM_OUT = 4013, IDC_ZOOM_LABEL = 4015 };

    CWizardPage(const char* title, DWORD buttons);

    BOOL OnSetActive() override;
    bool OnCommand(UINT id) override;

protected:
    CWizardTemplate* Wizard() const;
    PreviewWindow* Preview() const;
    QVBoxLayout* Controls() const { return controls_; }
    // The column of the preview and its zoom row, for rows of a generator's own under them.
    QVBoxLayout* PreviewColumn() const { return previewColumn_; }
    // A button with an id, clicks arriving in OnCommand.
    QPushButton* AddButton(QBoxLayout* layout, int id, const QString& text);

private:
    void ShowZoom(int zoom, bool canIn, bool canOut);

    DWORD buttons_;
    QVBoxLayout* controls_ = nullptr;
    QVBoxLayout* slot_ = nullptr;
    QVBoxLayout* previewColumn_ = nullptr;
    QPushButton* zoomIn_ = nullptr;
    QPushButton* zoomOut_ = nullptr;
    QLabel* zoomLabel_ = nullptr;
};

#pragma once
// New page: a list of every style of every installed page library and, below it, the chosen
// style's own property form, shown by a preview page of that style. The New page command makes
// the real page from the preview's settings. User-interface thread only.

#include "platform/ui/Dialogs.h"

#include <string>

class CPage;
class CPageManager;
class QComboBox;

class NewPageDialog : public DialogBase {
public:
    enum : int { IDD = 135 };
    // Commands and the refill message the page's property form sends to the dialog.
    enum : UINT { ID_ACCEPT = 101, ID_CANCEL = 102, ID_RESTART = 103, WM_REFILL_STYLES = 2023 };

    explicit NewPageDialog(CPageManager* manager, QWidget* parent = nullptr);
    ~NewPageDialog() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    bool OnCommand(UINT id) override;
    void OnControlNotify(int id, WORD code) override;
    LRESULT WindowProc(Message& message) override;

    // The selection of the style list changed: a new preview page and its form.
    void OnStyleChange();

    CPage* PreviewPage() const { return preview_; }
    // The style taken from the preview page on acceptance; empty when there was none.
    const std::string& ChosenStyle() const { return chosenStyle_; }
    QComboBox* StyleList();

private:
    // Fills the list; the positions of the default and the last style when asked.
    void FillStyles(const std::string& defaultStyle, const std::string& lastStyle, int* defaultAt, int* lastAt);
    void DeletePreview();
    void ReleaseForm();

    CPageManager* manager_;
    CPage* preview_ = nullptr;
    std::string chosenStyle_;
    bool ended_ = false;
};

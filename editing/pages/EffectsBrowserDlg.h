#pragma once
// The "Effects" sheet and its one page: the effects of the editing manager's filter catalogue
// as a grid of 32 x 32 icons, filtered by a category combo. A double click opens the effect's
// own category sheet at the effect's page, or, for an effect without settings (edge detection,
// negative, antique, cross emboss, sketch), applies it at once through this page's render.
//
// The double click only posts its request: opening a sheet or applying closes the sheet that
// holds this page, which must not happen inside the page's own handler. A direct effect carries
// the catalogue entry's display name as its progress and undo name.
//
// Threads: the user-interface thread only; RenderFilter runs where the manager calls it.

#include "editing/pages/TabFilterPage.h"
#include "editing/pages/TabFilterSheet.h"

#include <string>

class QComboBox;
class QListWidget;

enum : UINT {
    IDD_EFFECTS_BROWSER = 26003,
    IDC_EFFECTS_CATEGORY = 26346,
    IDC_EFFECTS_LIST = 26347,
};

class CEffectsBrowserDlg : public CTabFilterPage {
public:
    CEffectsBrowserDlg();

    // The editing manager the sheet hands over before the window exists.
    void SetEditMgr(IFilterCB* manager) { manager_ = manager; }

    BOOL CreatePage(QWidget* parent) override;
    BOOL GetPageInfo(FilterInfo* info, IFilterCB* host) override;
    // The remembered direct effect on source; FALSE with none remembered or when it fails.
    BOOL RenderFilter(Dib* source, Dib** result, const RECT* area, int scaleNumerator, int scaleDenominator,
                      ProgressFn progress, void* progressContext, const RenderOptions* options) override;
    // Purpose 0: the page's caption; otherwise the name of the direct effect being applied.
    int GetFilterName(char* buffer, int purpose) override;
    void WriteSettingsDocument(std::string* out) override { out->clear(); }
    BOOL IsModified() override { return modified_ ? TRUE : FALSE; }
    BOOL HasPresets() override { return FALSE; }
    BOOL SupportsPixelFormat(int code) override { return code == PF_RGB24; }
    int GetHelpId() override { return 12900; }
    BOOL OnInitDialog() override;
    void OnControlNotify(int id, WORD code) override;

    QComboBox* CategoryCombo() const { return combo_; }
    QListWidget* EffectList() const { return list_; }
    // Lists the effects of the combo's selection.
    void FillList();
    // The double click on the list's current item (posts what it asks for).
    void OnDoubleClick();

private:
    FilterCatalogue* Catalogue() const;
    bool PhotoEditor() const;
    void FillCombo();
    void AddCategoryItems(int category);
    void Run(const std::string& key, int page, bool opensSheet);

    IFilterCB* manager_ = nullptr;
    std::string allEffects_;
    std::string effectName_;
    int category_ = -1;
    int entryId_ = -1;
    bool modified_ = false;
    QComboBox* combo_ = nullptr;
    QListWidget* list_ = nullptr;
};

// The "Effects" sheet.
class CEffectsBrowserDlgParent : public CTabFilterSheet {
public:
    CEffectsBrowserDlgParent(int pixelFormat, IFilterCB* manager);
    CEffectsBrowserDlg& BrowserPage() { return browser_; }

private:
    CEffectsBrowserDlg browser_;
};

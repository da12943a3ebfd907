#pragma once
// CTabFilterSheet: a category's tabbed filter sheet, the IFilterBase the editing manager holds.
// Its pages are tabs of a QTabWidget bound to the template's control 26345; every operation of
// IFilterBase goes to the page of the selected tab (the current page) and is a no-op answering
// FALSE, 0 or null without one. The sheet remembers the last tab per sheet name under
// "Software\Qor Systems\Fenwork\Version 1.0\Last Used Tab". Enter and Esc never close it.
//
// A tab the user leaves has its presets saved and its tool removed before the next page is
// shown: the sheet's own idea of the selection changes only after the leaving steps, so the
// manager's calls made while leaving reach the page being left.
//
// Pages are not owned: a category sheet holds its pages as members and adds those that support
// the picture's pixel format before the window exists.
//
// Threads: the user-interface thread only.

#include "editing/manager/FilterInterfaces.h"
#include "editing/pages/TabFilterPage.h"
#include "platform/ui/Dialogs.h"

#include <string>
#include <vector>

class QTabWidget;

class CTabFilterSheet : public DialogBase, public IFilterBase {
public:
    explicit CTabFilterSheet(const char* name);
    ~CTabFilterSheet() override;

    // Before the window exists.
    void AddPage(CTabFilterPage* page);

    BOOL Attach(FilterInfo* info, IFilterCB* host) override;
    BOOL CreateSheet(QWidget* parent, QWidget** window) override;
    void SetSourceImage(Dib* image) override;
    BOOL Render(Dib* source, Dib** result, const RECT* area, int scaleNumerator, int scaleDenominator,
                ProgressFn progress, void* progressContext, const RenderOptions* options) override;
    void GetFilterName(char* buffer, int purpose) override;
    void GetPresetKey(char* buffer) override;
    void GetSheetName(std::string* name) override;
    BOOL LoadSettings(FilterSettings* settings) override;
    BOOL SaveSettings(FilterSettings* settings) override;
    BOOL AddDefaultPresets(IDefaultConfigListSet* list) override;
    void SelectPage(int index) override;
    void KeepOnlyCurrentPage() override;
    void ResetSettings() override;
    BOOL IsModified() override;
    BOOL LoadPresets(const char* key) override;
    BOOL SavePresets() override;
    BOOL LoadDefaultPresets() override;
    BOOL SupportsPixelFormat(int code) override;
    void SetPixelFormat(int code) override { pixelFormat_ = code; }
    void RememberLastUsed() override;
    void SetHistogramSource(Dib* image) override;
    BOOL PageSupportsPixelFormat(int code) override;
    void RefreshFromCurrentImage() override;
    int GetHelpId() override;
    int GetDefaultPreviewZoom() override;
    int GetDefaultPreviewBarState() override { return 0; }
    void SelectLastUsedPreset() override;
    CTabFilterPage* GetCurrentPage() override;

    // Shows the page with the manager told of it and the title window retitled.
    void ShowPage(int index);
    // The stored tab for this sheet's name; 0 when missing or not a tab of the sheet.
    int ReadLastUsedTab();
    void WriteLastUsedTab();

    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}

    int GetPixelFormat() const { return pixelFormat_; }
    int GetPageCount() const { return static_cast<int>(pages_.size()); }
    QTabWidget* Tabs() const { return tabs_; }

    // The size that shows every page whole: the tab control around the largest page's
    // controls, and never below the template's. The window takes it when it is made; the
    // panel that holds the sheet sizes itself to it.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CTabFilterPage* PageAt(int index) const;
    void ForgetPage(CTabFilterPage* page);
    CTabFilterPage* PresetPage();
    // The tab control's selection set by the sheet itself, which the user's tab change
    // handling does not see.
    void Select(int index);
    void OnTabChanged(int index);
    void LeavePage(int index);
    void EnterPage(int index);
    void BuildTabs();

    IFilterCB* host_ = nullptr;
    std::vector<CTabFilterPage*> pages_;
    std::string name_;
    int pixelFormat_ = 0;
    QTabWidget* tabs_ = nullptr;
    QSize templateSize_;
    int selected_ = -1;
};

inline constexpr char kLastUsedTabKey[] = "Software\\Qor Systems\\Fenwork\\Version 1.0\\Last Used Tab";

#pragma once
// CTabFilterPage: the page interface of the filter sheets. A page is a child dialog on the
// sheet's tab control that runs one imaging operation with its own settings and keeps those
// settings as a command document named after the page. Pages never render on their own: after
// every control change they ask the manager (IFilterCB::RequestPreview).
//
// The base gives the behaviour a page without a wish of its own has: its presets live under its
// display name, its settings are the document WriteSettingsDocument writes, it is always
// "modified", shows the preset strip and works on no picture format.
//
// Threads: the user-interface thread only.

#include "editing/manager/FilterInterfaces.h"
#include "platform/ui/Dialogs.h"

#include <string>

class CTabFilterPage : public DialogBase {
public:
    // The longest display name, with its zero.
    enum : int { kFilterNameSize = 260 };

    explicit CTabFilterPage(QWidget* parent = nullptr) : DialogBase(parent) {}

    // The page's dialog, made from its template as a child of the sheet's tab control.
    virtual BOOL CreatePage(QWidget* parent) = 0;
    // Keeps host; fills Flags, PreviewFlags and Name (the tab caption).
    virtual BOOL GetPageInfo(FilterInfo* info, IFilterCB* host) = 0;
    // On success a new picture owned by the caller in *result; FALSE on failure or cancel.
    virtual BOOL RenderFilter(Dib* source, Dib** result, const RECT* area, int scaleNumerator, int scaleDenominator,
                              ProgressFn progress, void* progressContext, const RenderOptions* options) = 0;
    // The display name (at most kFilterNameSize bytes with the zero).
    virtual int GetFilterName(char* buffer, int purpose) = 0;
    // The registry key of the page's presets.
    virtual int GetPresetKey(char* buffer) { return GetFilterName(buffer, 0); }
    // Sets the controls from the document in settings, then asks for a preview.
    virtual void LoadSettings(FilterSettings* settings) {}
    // The document of WriteSettingsDocument with its terminating zero.
    virtual BOOL SaveSettings(FilterSettings* settings);
    virtual void AddDefaultPresets(IDefaultConfigListSet* list) {}
    virtual void WriteSettingsDocument(std::string* out) = 0;
    // The page became the visible tab.
    virtual void OnPageActivated() {}
    virtual void ResetSettings() {}
    // A page answering FALSE is closed without rendering when applied.
    virtual BOOL IsModified() { return TRUE; }
    virtual BOOL HasPresets() { return TRUE; }
    virtual BOOL SupportsPixelFormat(int code) { return FALSE; }
    virtual void SetHistogramSource(Dib* image) {}
    virtual void RefreshFromCurrentImage() {}
    // The page's help topic.
    virtual int GetHelpId() { return 0; }
};

#pragma once
// The contracts through which the editing mode's parts meet: IFilterCB, what the editing
// manager offers the sheets, pages and tools; IFilterBase, how the manager drives the open
// filter sheet; and the records that travel with them. The manager and the sheet framework
// implement them; every page and tool is written against them.
//
// Operations answer BOOL (non-zero = success) or a pointer (null = none); no exception leaves
// them. Threads: the user-interface thread only.

#include "imaging/Dib.h"
#include "platform/base/Guid.h"
#include "platform/base/Types.h"

#include <string>

class CEditViewTool;
class CTabFilterPage;
class FilterCatalogue;
class FilterSettings;
class Histogram;
class IHostAppCB;
class QWidget;

// The manager's progress callback: (context, done, total), zero to cancel.
using ProgressFn = ProgressCallback;

// FilterInfo::Flags.
enum : std::int32_t {
    FI_USES_PREVIEW_BAR = 0x1,
    FI_SHOWS_APPLY = 0x40,
};

// FilterInfo::PreviewFlags.
enum : std::int32_t {
    FI_PREVIEW_VISIBLE_PART = 0x2,
    FI_PREVIEW_SCALED_COPY = 0x4,
    FI_PREVIEW_NO_COPY = 0x8,
    FI_PREVIEW_NOT_AUTOMATIC = 0x10,
    FI_PREVIEW_FILTERS_MASK = 0x20,
    FI_PREVIEW_AS_STORED = 0x40,
};

// Zero-filled by the manager before the sheet's Attach and by the sheet before each page's
// GetPageInfo.
struct FilterInfo {
    std::int32_t Flags;
    std::int32_t PreviewFlags;
    char Name[256];
};

// What the manager passes with a render.
struct RenderOptions {
    int preview;     // 1 for a preview, 0 for the final render
    int showWarning; // 1 while the clipping warning is asked for
};

// How a page adds its built-in presets: a name and a command document of size bytes.
class IDefaultConfigListSet {
public:
    virtual ~IDefaultConfigListSet() = default;
    virtual void AddPreset(const char* name, int size, const void* document) = 0;
};

class IFilterCB {
public:
    virtual ~IFilterCB() = default;

    // A new preview of the current settings; force: even when nothing changed.
    virtual BOOL RequestPreview(BOOL force) = 0;
    // Kept in the interface: they answer TRUE and do nothing.
    virtual BOOL Reserved1(int) { return TRUE; }
    virtual BOOL Reserved2(int, int) { return TRUE; }
    // The working picture, or with converted its 24-bit copy of a deep picture; null without one.
    virtual Dib* GetSourceDib(BOOL converted) = 0;
    virtual void SelectTool(const GUID& tool) = 0;
    virtual CEditViewTool* GetTool() = 0;
    virtual void RemoveTool() = 0;
    virtual void SetFilterInfo(FilterInfo info, BOOL reloadPresets) = 0;
    virtual void SavePresets() = 0;
    virtual void ApplyFilter(BOOL keepOpen) = 0;
    virtual void ClearPreview() = 0;
    virtual void SetAcceleratorId(int id) = 0;
    virtual int GetAcceleratorId() = 0;
    virtual int IsEmbedded() = 0;
    // 0 for the viewer's kind of host, 1 for the photo editor's.
    virtual int GetHostKind() = 0;
    // Computed on demand.
    virtual Histogram* GetHistogram(Dib* dib) = 0;
    virtual void SavePreviewBarState() = 0;
    virtual void RestorePreviewBarState() = 0;
    virtual void SetOwnerWindow(void* owner) = 0;
    virtual void* GetOwnerWindow() = 0;
    virtual void OpenFilter(const char* category, int page) = 0;
    virtual void SetScriptMode(BOOL singlePage, BOOL keepPanes) = 0;
    virtual IHostAppCB* GetHost() = 0;
    virtual FilterCatalogue* GetFilterCatalogue() = 0;
    virtual int IsPhotoEditorInstalled() = 0;
    // TRUE shows the edited result, FALSE the unedited picture.
    virtual void ShowEditPage(BOOL edited) = 0;
    virtual int Reserved26() { return 0; }
    virtual void SetShowWarning(BOOL show) = 0;
};

// The open filter sheet; deleting it destroys the sheet with its pages.
class IFilterBase {
public:
    virtual ~IFilterBase() = default;

    virtual BOOL Attach(FilterInfo* info, IFilterCB* host) = 0;
    virtual BOOL CreateSheet(QWidget* parent, QWidget** window) = 0;
    virtual void SetSourceImage(Dib* image) = 0;
    // A new picture in *result, owned by the caller.
    virtual BOOL Render(Dib* source, Dib** result, const RECT* area, int scaleNumerator, int scaleDenominator,
                        ProgressFn progress, void* progressContext, const RenderOptions* options) = 0;
    virtual void GetFilterName(char* buffer, int purpose) = 0;
    virtual void GetPresetKey(char* buffer) = 0;
    virtual void GetSheetName(std::string* name) = 0;
    virtual BOOL LoadSettings(FilterSettings* settings) = 0;
    virtual BOOL SaveSettings(FilterSettings* settings) = 0;
    virtual BOOL AddDefaultPresets(IDefaultConfigListSet* list) = 0;
    virtual void SelectPage(int index) = 0;
    virtual void KeepOnlyCurrentPage() = 0;
    virtual void ResetSettings() = 0;
    virtual BOOL IsModified() = 0;
    virtual BOOL LoadPresets(const char* key) = 0;
    virtual BOOL SavePresets() = 0;
    virtual BOOL LoadDefaultPresets() = 0;
    // Whether any page works on pictures of that pixel-format code.
    virtual BOOL SupportsPixelFormat(int code) = 0;
    virtual void SetPixelFormat(int code) = 0;
    // The current settings become the last-used preset.
    virtual void RememberLastUsed() = 0;
    virtual void SetHistogramSource(Dib* image) = 0;
    virtual BOOL PageSupportsPixelFormat(int code) = 0;
    virtual void RefreshFromCurrentImage() = 0;
    virtual int GetHelpId() = 0;
    virtual int GetDefaultPreviewZoom() = 0;
    virtual int GetDefaultPreviewBarState() = 0;
    virtual void SelectLastUsedPreset() = 0;
    virtual CTabFilterPage* GetCurrentPage() = 0;
};

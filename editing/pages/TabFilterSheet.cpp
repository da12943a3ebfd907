#include "editing/pages/TabFilterSheet.h"

#include "editing/manager/HostAppCB.h"
#include "editing/pages/PageResources.h"
#include "platform/settings/Registry.h"

#include <QSignalBlocker>
#include <QTabWidget>

#include <cstring>

CTabFilterSheet::CTabFilterSheet(const char* name) : name_(name ? name : "")
{
    pages_.reserve(32);
}

CTabFilterSheet::~CTabFilterSheet() = default;

void CTabFilterSheet::AddPage(CTabFilterPage* page)
{
    if (!page)
        return;
    pages_.push_back(page);
    // A category sheet destroys its pages before this base: from the first one on, the tabs
    // that disappear are no change of the user's.
    connect(page, &QObject::destroyed, this, [this, page] { ForgetPage(page); });
}

void CTabFilterSheet::ForgetPage(CTabFilterPage* page)
{
    if (tabs_)
        disconnect(tabs_, nullptr, this, nullptr);
    std::erase(pages_, page);
    selected_ = -1;
}

CTabFilterPage* CTabFilterSheet::PageAt(int index) const
{
    return index >= 0 && index < GetPageCount() ? pages_[static_cast<std::size_t>(index)] : nullptr;
}

CTabFilterPage* CTabFilterSheet::GetCurrentPage()
{
    return PageAt(selected_);
}

CTabFilterPage* CTabFilterSheet::PresetPage()
{
    CTabFilterPage* page = GetCurrentPage();
    return page && page->HasPresets() ? page : nullptr;
}

// ---- Forwarding -----------------------------------------------------------------------------

BOOL CTabFilterSheet::Attach(FilterInfo* info, IFilterCB* host)
{
    host_ = host;
    if (info) {
        info->Flags = 6;
        info->PreviewFlags = 7;
        std::strncpy(info->Name, name_.c_str(), sizeof info->Name - 1);
        info->Name[sizeof info->Name - 1] = '\0';
    }
    return TRUE;
}

void CTabFilterSheet::SetSourceImage(Dib* image)
{
    if (CTabFilterPage* page = GetCurrentPage())
        page->SetSourceImage(image);
}

BOOL CTabFilterSheet::Render(Dib* source, Dib** result, const RECT* area, int scaleNumerator, int scaleDenominator,
                             ProgressFn progress, void* progressContext, const RenderOptions* options)
{
    CTabFilterPage* page = GetCurrentPage();
    if (!page)
        return FALSE;
    if (page->HasPresets())
        page->Presets().DeselectIfChanged();
    return page->RenderFilter(source, result, area, scaleNumerator, scaleDenominator, progress, progressContext,
                              options);
}

void CTabFilterSheet::GetFilterName(char* buffer, int purpose)
{
    if (CTabFilterPage* page = GetCurrentPage())
        page->GetFilterName(buffer, purpose);
}

void CTabFilterSheet::GetPresetKey(char* buffer)
{
    if (CTabFilterPage* page = GetCurrentPage())
        page->GetPresetKey(buffer);
}

void CTabFilterSheet::GetSheetName(std::string* name)
{
    if (name)
        *name = name_;
}

BOOL CTabFilterSheet::LoadSettings(FilterSettings* settings)
{
    CTabFilterPage* page = GetCurrentPage();
    if (settings && page)
        page->LoadSettings(settings);
    return TRUE;
}

BOOL CTabFilterSheet::SaveSettings(FilterSettings* settings)
{
    CTabFilterPage* page = GetCurrentPage();
    if (settings && page)
        page->SaveSettings(settings);
    return TRUE;
}

BOOL CTabFilterSheet::AddDefaultPresets(IDefaultConfigListSet* list)
{
    CTabFilterPage* page = GetCurrentPage();
    if (list && page)
        page->AddDefaultPresets(list);
    return TRUE;
}

void CTabFilterSheet::ResetSettings()
{
    if (CTabFilterPage* page = GetCurrentPage())
        page->ResetSettings();
}

BOOL CTabFilterSheet::IsModified()
{
    CTabFilterPage* page = GetCurrentPage();
    return page ? page->IsModified() : FALSE;
}

BOOL CTabFilterSheet::LoadPresets(const char* key)
{
    CTabFilterPage* page = PresetPage();
    return page ? page->Presets().LoadPresets(key) : FALSE;
}

BOOL CTabFilterSheet::SavePresets()
{
    CTabFilterPage* page = PresetPage();
    return page ? page->Presets().SavePresets() : FALSE;
}

BOOL CTabFilterSheet::LoadDefaultPresets()
{
    CTabFilterPage* page = PresetPage();
    return page ? page->Presets().LoadDefaultPresets() : FALSE;
}

BOOL CTabFilterSheet::SupportsPixelFormat(int code)
{
    // Every page is asked, also after one said yes: pages may note what they were asked.
    BOOL any = FALSE;
    for (CTabFilterPage* page : pages_) {
        if (page->SupportsPixelFormat(code))
            any = TRUE;
    }
    return any;
}

void CTabFilterSheet::RememberLastUsed()
{
    if (CTabFilterPage* page = PresetPage())
        page->Presets().RememberLastUsed();
}

void CTabFilterSheet::SetHistogramSource(Dib* image)
{
    if (CTabFilterPage* page = GetCurrentPage())
        page->SetHistogramSource(image);
}

BOOL CTabFilterSheet::PageSupportsPixelFormat(int code)
{
    CTabFilterPage* page = GetCurrentPage();
    return page ? page->SupportsPixelFormat(code) : FALSE;
}

void CTabFilterSheet::RefreshFromCurrentImage()
{
    if (CTabFilterPage* page = GetCurrentPage())
        page->RefreshFromCurrentImage();
}

int CTabFilterSheet::GetHelpId()
{
    CTabFilterPage* page = GetCurrentPage();
    return page ? page->GetHelpId() : 0;
}

int CTabFilterSheet::GetDefaultPreviewZoom()
{
    return kPreviewFit;
}

void CTabFilterSheet::SelectLastUsedPreset()
{
    if (CTabFilterPage* page = PresetPage())
        page->Presets().SelectLastUsed();
}

// ---- The window and its tabs ----------------------------------------------------------------

BOOL CTabFilterSheet::CreateSheet(QWidget* parent, QWidget** window)
{
    setParent(parent, Qt::Widget);
    LoadTemplate(EditingPagesInstance(), IDD_FILTER_SHEET);
    templateSize_ = size();
    tabs_ = new QTabWidget(this);
    ReplaceDlgItem(this, IDC_SHEET_TABS, tabs_);
    tabs_->setGeometry(rect());
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) { OnTabChanged(index); });
    OnInitDialog();
    resize(sizeHint());
    show();
    if (window)
        *window = this;
    return TRUE;
}

QSize CTabFilterSheet::sizeHint() const
{
    return tabs_ ? templateSize_.expandedTo(tabs_->minimumSizeHint()) : templateSize_;
}

void CTabFilterSheet::resizeEvent(QResizeEvent* event)
{
    DialogBase::resizeEvent(event);
    if (tabs_)
        tabs_->setGeometry(rect());
}

BOOL CTabFilterSheet::OnInitDialog()
{
    BuildTabs();
    const int last = ReadLastUsedTab();
    SelectPage(last < GetPageCount() ? last : 0);
    return TRUE;
}

void CTabFilterSheet::BuildTabs()
{
    if (!tabs_)
        return;
    for (int i = 0; i < GetPageCount(); ++i) {
        CTabFilterPage* page = PageAt(i);
        FilterInfo info{};
        page->GetPageInfo(&info, host_);
        page->LoadAcceleratorTable(host_ ? host_->GetAcceleratorId() : 0);
        info.Name[sizeof info.Name - 1] = '\0';
        page->CreatePage(tabs_);
        // The page's controls as the template places them, with the template's margin: the
        // tab control is never made smaller than that.
        const QRect controls = page->childrenRect();
        if (controls.isValid())
            page->setMinimumSize(QSize(controls.right() + 1, controls.bottom() + 1) +
                                 QSize(controls.left(), controls.top()).boundedTo(QSize(8, 8)));
        {
            const QSignalBlocker quiet(tabs_);
            tabs_->insertTab(i, page, QString::fromUtf8(info.Name));
        }
        Select(i);
        ShowPage(i);
        // Only the last page shown keeps its tool.
        if (host_ && i + 1 < GetPageCount())
            host_->RemoveTool();
    }
}

void CTabFilterSheet::Select(int index)
{
    const QSignalBlocker quiet(tabs_);
    tabs_->setCurrentIndex(index);
    selected_ = tabs_->currentIndex();
}

void CTabFilterSheet::SelectPage(int index)
{
    if (!tabs_ || !PageAt(index))
        return;
    Select(index);
    ShowPage(index);
}

void CTabFilterSheet::ShowPage(int index)
{
    CTabFilterPage* page = PageAt(index);
    if (!page)
        return;
    page->show();
    page->OnPageActivated();
    FilterInfo info{};
    page->GetPageInfo(&info, host_);
    info.Name[sizeof info.Name - 1] = '\0';
    if (host_)
        host_->SetFilterInfo(info, TRUE);
    if (QWidget* title = TitleWindowOf(host_)) {
        const std::string text = std::string(PageString(IDS_EDIT_PANEL_TITLE)) + " : " + info.Name;
        title->setWindowTitle(QString::fromStdString(text));
        title->update();
    }
}

void CTabFilterSheet::OnTabChanged(int index)
{
    if (index == selected_)
        return;
    LeavePage(selected_);
    selected_ = index;
    EnterPage(index);
}

void CTabFilterSheet::LeavePage(int index)
{
    if (host_) {
        host_->SavePresets();
        host_->SavePreviewBarState();
    }
    if (CTabFilterPage* page = PageAt(index))
        page->DetachFromTool();
}

void CTabFilterSheet::EnterPage(int index)
{
    ShowPage(index);
    WriteLastUsedTab();
    if (host_) {
        host_->RestorePreviewBarState();
        host_->RequestPreview(FALSE);
    }
}

void CTabFilterSheet::KeepOnlyCurrentPage()
{
    if (!tabs_)
        return;
    const int keep = selected_;
    {
        const QSignalBlocker quiet(tabs_);
        for (int i = GetPageCount() - 1; i >= 0; --i) {
            if (i == keep)
                continue;
            pages_.erase(pages_.begin() + i);
            tabs_->removeTab(i);
        }
    }
    SelectPage(0);
}

// ---- The last tab ---------------------------------------------------------------------------

int CTabFilterSheet::ReadLastUsedTab()
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, kLastUsedTabKey, KEY_QUERY_VALUE | KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return 0;
    DWORD value = 0;
    DWORD size = sizeof value;
    const LONG rc = RegQueryValueEx(key, name_.c_str(), nullptr, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS || size != sizeof value)
        return 0;
    return value < static_cast<DWORD>(GetPageCount()) ? static_cast<int>(value) : 0;
}

void CTabFilterSheet::WriteLastUsedTab()
{
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, kLastUsedTabKey, KEY_WRITE, &key) != ERROR_SUCCESS)
        return;
    const DWORD value = static_cast<DWORD>(selected_);
    RegSetValueEx(key, name_.c_str(), REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
}

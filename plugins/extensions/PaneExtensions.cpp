#include "plugins/extensions/PaneExtensions.h"

#include "core/DBNotificationHandlers.h"
#include "imaging/Scaler.h"
#include "imaging/SharedDib.h"
#include "model/DataManagerContext.h"
#include "model/DirEntry.h"
#include "model/VirtualFolder.h"
#include "platform/files/Paths.h"
#include "platform/ui/Window.h"
#include "plugins/extensions/ExtensionServices.h"
#include "plugins/host/Image.h"
#include "plugins/host/PlugInManager.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace {

using namespace extensions;

constexpr const char* kNotificationMessage = "QOR Pane Extension Plug-in Notification Message";
constexpr int32_t kNoContext = LVX_PXP_BAD_PARAMETER;

// The windows that pane tables serve now: a context the plug-in hands back is used only when
// it is one of them.
std::set<IBrowser*>& LiveContexts()
{
    static std::set<IBrowser*> contexts;
    return contexts;
}

IBrowser* ContextOf(void* context)
{
    auto* window = static_cast<IBrowser*>(context);
    return window && LiveContexts().count(window) ? window : nullptr;
}

DecodeStyle FitStyle()
{
    DecodeStyle style;
    style.alwaysFit = true;
    return style;
}

// ---- The fourteen services -------------------------------------------------------------------

int32_t PxImageInfoOfPath(const char* path, CxImageInfo* info)
{
    return ImageInfoOfPath(path, info, kPaneCodes);
}

int32_t PxPageInfoOfPath(const char* path, int32_t page, CxPageInfo* info)
{
    return PageInfoOfPath(path, page, info, kPaneCodes);
}

int32_t PxReserved(intptr_t, intptr_t, intptr_t)
{
    return LVX_PXP_NOT_IMPLEMENTED;
}

int32_t PxDecodeFitOfPath(const char* path, CxDecodeRequest* request)
{
    return DecodeOfPath(path, request, kPaneCodes, FitStyle());
}

int32_t PxDecodeOfPath(const char* path, CxDecodeRequest* request)
{
    return DecodeOfPath(path, request, kPaneCodes, DecodeStyle{});
}

int32_t PxGetSelectedPaths(void* context, char** paths)
{
    IBrowser* window = ContextOf(context);
    if (!window || !paths)
        return kNoContext;
    CDirRefTable selection;
    window->GetEntries(0, selection, 1);
    std::vector<std::string> list;
    for (std::int32_t i = 0; i < selection.GetCount(); ++i)
        if (CDirEntry* entry = selection[i].GetOrNull())
            list.push_back(entry->GetPath());
    // Sized from the paths themselves: none is cut.
    *paths = MakePathList(list);
    return *paths ? 0 : LVX_CXP_ERROR;
}

int32_t PxGetFocusedPath(void* context, char** path)
{
    IBrowser* window = ContextOf(context);
    if (!window || !path)
        return kNoContext;
    *path = nullptr;
    DirEntryRefCountPtr focused;
    window->GetFocusedEntry(0, &focused);
    if (CDirEntry* entry = focused.GetOrNull()) {
        const std::string text = entry->GetPath();
        *path = static_cast<char*>(std::malloc(text.size() + 1));
        if (*path)
            std::memcpy(*path, text.c_str(), text.size() + 1);
    }
    return 0;
}

int32_t PxGetProperty(void* context, const char* path, int32_t, CxFieldRequest* request)
{
    IBrowser* window = ContextOf(context);
    if (!window)
        return kNoContext;
    return GetPropertyOfPath(window->GetDataContext(), path, request);
}

// The window's thumbnail of the path, fitted and corrected as asked; false when it has none.
bool ThumbnailOf(IBrowser& window, const char* path, CxDecodeRequest* request)
{
    CDataManagerContext* data = window.GetDataContext();
    if (!data || !path)
        return false;
    DirEntryRefCountPtr entry = data->GetEntry(path);
    SharedDib* thumbnail = nullptr;
    if (!entry.GetOrNull() || !data->LookupThumbnail(entry, &thumbnail, 0, 1) || !thumbnail)
        return false;
    Dib copy;
    bool made = copy.Assign(thumbnail->GetDib());
    thumbnail->Release();
    if (!made)
        return false;
    if ((request->flags & LVX_CX_DECODE_FIT) && request->width > 0 && request->height > 0 &&
        (copy.GetWidth() > request->width || copy.GetHeight() > request->height)) {
        int width = 0, height = 0;
        FitPageIntoBox(request->width, request->height, copy.GetWidth(), copy.GetHeight(), &width, &height);
        Dib* scaled = ScaleDib(&copy, width, height, kScaleAverage, nullptr, nullptr);
        copy.Free();
        if (!scaled)
            return false;
        copy = *scaled;
        delete scaled;
    }
    if (request->flags & LVX_CX_DECODE_SCREEN)
        copy.ApplyGamma(DisplayGamma(&window));
    request->dib = PackDib(copy);
    copy.Free();
    return request->dib != nullptr;
}

int32_t PxDecodeThumbnail(void* context, const char* path, CxDecodeRequest* request)
{
    IBrowser* window = ContextOf(context);
    if (!window)
        return kNoContext;
    if (!request)
        return LVX_PXP_BAD_PARAMETER;
    request->dib = nullptr;
    if (ThumbnailOf(*window, path, request))
        return 0;
    return PxDecodeFitOfPath(path, request);
}

int32_t PxOpenPaths(void* context, const char* paths)
{
    IBrowser* window = ContextOf(context);
    if (!window)
        return kNoContext;
    if (!paths)
        return -1;
    CDataManagerContext* data = window->GetDataContext();
    CDirRefTable entries;
    for (const std::string& path : ReadPathList(paths)) {
        DirEntryRefCountPtr entry = data ? data->GetEntry(path) : DirEntryRefCountPtr();
        if (entry.GetOrNull())
            entries.Add(entry);
    }
    window->OpenEntries(entries, 0, 0, 0, 0);
    return 0;
}

} // namespace

PxpServices PaneServices()
{
    PxpServices services{};
    services.imageInfoOfPath = &PxImageInfoOfPath;
    services.pageInfoOfPath = &PxPageInfoOfPath;
    services.reserved3 = &PxReserved;
    services.decodeFitOfPath = &PxDecodeFitOfPath;
    services.decodeOfPath = &PxDecodeOfPath;
    services.encodeBitmap = &EncodeBitmap;
    services.getDefaultEncodeParams = &GetDefaultEncodeParams;
    services.showEncodeParamsDialog = &ShowEncodeParamsDialog;
    services.listEncoderFormats = &ListEncoderFormats;
    services.getSelectedPaths = &PxGetSelectedPaths;
    services.getFocusedPath = &PxGetFocusedPath;
    services.getProperty = &PxGetProperty;
    services.decodeThumbnail = &PxDecodeThumbnail;
    services.openPaths = &PxOpenPaths;
    return services;
}

// ---- The table -------------------------------------------------------------------------------

CPaneExtensions::CPaneExtensions(PlugInManager& manager) : manager_(manager)
{
    HoldServiceManager(&manager);
}

CPaneExtensions::~CPaneExtensions()
{
    ReleaseServiceManager(&manager_);
    if (window_) {
        window_->Detach(this);
        LiveContexts().erase(window_);
    }
    // Open panes go with their window; the plug-ins' use counts follow.
    for (auto& entry : entries_)
        if (entry->open) {
            delete entry->window.data();
            Forget(*entry);
        }
    entries_.clear();
}

void CPaneExtensions::Build(IBrowser* window)
{
    SetServiceManager(&manager_);
    if (window_ != window) {
        if (window_) {
            window_->Detach(this);
            LiveContexts().erase(window_);
        }
        window_ = window;
        if (window_) {
            window_->Attach(this);
            LiveContexts().insert(window_);
        }
    }
    message_ = RegisterWindowMessage(kNotificationMessage);
    entries_.clear();
    Table<PX_PlugIn> plugIns;
    manager_.GetPanePlugIns(plugIns);
    for (std::int32_t p = 0; p < plugIns.GetCount(); ++p) {
        PX_PlugIn* plugIn = plugIns[p];
        if (!plugIn->IsEnabled())
            continue;
        for (int i = 0; i < plugIn->GetPaneCount(); ++i) {
            const PxpPaneRecord* record = plugIn->GetPane(i);
            auto entry = std::make_unique<CPaneInfo>();
            entry->plugIn = plugIn;
            entry->paneIndex = i;
            entry->commandId = static_cast<WORD>(kFirstPaneExtensionId + entries_.size());
            entry->iconIndex = static_cast<int>(record->iconIndex);
            entry->placement = PlacementOfFlags(record->placement);
            entry->message = message_;
            entries_.push_back(std::move(entry));
        }
    }
}

CPaneInfo* CPaneExtensions::GetAt(int index) const
{
    return index >= 0 && index < GetCount() ? entries_[index].get() : nullptr;
}

std::string CPaneExtensions::GetMenuText(const CPaneInfo& entry) const
{
    const PxpPaneRecord* record = entry.plugIn->GetPane(entry.paneIndex);
    return record ? std::string(record->menuText) : std::string();
}

QIcon CPaneExtensions::GetIcon(const CPaneInfo&, bool) const
{
    return QIcon::fromTheme(QStringLiteral("view-sidetree"));
}

int CPaneExtensions::StartPane(CPaneInfo& entry, void* hostContext, QWidget* parent)
{
    PxpStartRecord record{};
    record.magic = LVX_PXP_START_MAGIC;
    record.paneIndex = entry.paneIndex;
    record.parent = parent;
    record.notifyMessage = entry.message;
    record.services = PaneServices();
    record.hostContext = hostContext;
    PX_PlugIn* plugIn = entry.plugIn;
    if (plugIn->Load() != PlugIn::kLoaded)
        return 0;
    plugIn->AddUse();
    if (plugIn->StartPane(&record) != 0 || !record.pane) {
        if (plugIn->ReleaseUse() == 0)
            plugIn->Unload();
        return 0;
    }
    auto* window = static_cast<QWidget*>(record.pane);
    entry.window = window;
    entry.open = true;
    entry.calls = record.calls && record.calls->size >= sizeof(PxpPaneCalls) ? record.calls : nullptr;
    if (parent)
        window->setGeometry(0, 0, parent->width(), parent->height());
    window->show();
    window->update();
    return 1;
}

int CPaneExtensions::StartById(QWidget* parent, UINT commandId)
{
    for (auto& entry : entries_)
        if (entry->commandId == commandId)
            return StartPane(*entry, window_, parent);
    return 0;
}

QWidget* CPaneExtensions::GetWindowById(UINT commandId) const
{
    for (const auto& entry : entries_)
        if (entry->commandId == commandId)
            return entry->window.data();
    return nullptr;
}

intptr_t CPaneExtensions::Notify(CPaneInfo& entry, int32_t code)
{
    if (!entry.calls || !entry.calls->notify || !entry.window)
        return 0;
    PxpNotification notification{sizeof(PxpNotification), code};
    return entry.calls->notify(entry.window.data(), &notification);
}

int CPaneExtensions::QueryClose(CPaneInfo& entry)
{
    if (!entry.window)
        return 1;
    if (Notify(entry, LVX_PXP_QUERY_CLOSE) == 0)
        return 1;
    return Notify(entry, LVX_PXP_CONFIRM_CLOSE) != 0 ? 1 : 0;
}

void CPaneExtensions::Forget(CPaneInfo& entry)
{
    entry.window = nullptr;
    entry.calls = nullptr;
    entry.open = false;
    if (entry.plugIn->ReleaseUse() == 0)
        entry.plugIn->Unload();
}

int CPaneExtensions::ClosePane(CPaneInfo& entry)
{
    if (!entry.window || !QueryClose(entry))
        return 0;
    // The window goes before its module may.
    delete entry.window.data();
    Forget(entry);
    return 1;
}

int CPaneExtensions::ClosePaneOfWindow(QWidget* window)
{
    for (auto& entry : entries_)
        if (window && entry->window == window)
            return ClosePane(*entry);
    return 1;
}

int CPaneExtensions::PreTranslateMessage(const LvxMessage& message)
{
    for (auto& entry : entries_) {
        if (!entry->window || !entry->window->isVisible())
            continue;
        int32_t answer = 0;
        if (entry->calls && entry->calls->preTranslateMessage)
            answer = entry->calls->preTranslateMessage(entry->window.data(), &message);
        else if (entry->plugIn->HasPreTranslateMessage())
            answer = entry->plugIn->PreTranslateMessage(entry->window.data(), &message);
        if (answer == 1)
            return 1;
    }
    return 0;
}

void CPaneExtensions::NotifyContentChanged()
{
    for (auto& entry : entries_)
        if (entry->window && entry->window->isVisible())
            Notify(*entry, LVX_PXP_CONTENT_CHANGED);
}

bool CPaneExtensions::Update(Observable*, void* hint)
{
    if (hint && *static_cast<const std::int32_t*>(hint) == 11)
        NotifyContentChanged();
    return false;
}

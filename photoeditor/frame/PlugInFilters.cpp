// The editor window's Photoshop-compatible filters: the process's filter catalogue over the
// filter host, and the commands that run a filter or show its about box.
#include "photoeditor/frame/PlugInFilters.h"

#include "editing/view/SelectionMask.h"
#include "imaging/Operations.h"
#include "photoeditor/EditorWindows.h"
#include "photoeditor/EditorWorker.h"
#include "photoeditor/PhotoEditorApp.h"
#include "photoeditor/Utilities.h"
#include "photoeditor/frame/EditorFrame.h"
#include "photoeditor/frame/EditorResources.h"
#include "platform/ui/Commands.h"
#include "plugins/host/PlugInManager.h"

#include <QPointer>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>

PhotoshopFilterHost::PhotoshopFilterHost(const char* profileKeyPath) : manager_(profileKeyPath)
{
    manager_.SetAutoScanOption(&autoScan_);
    manager_.LoadFolderList();
}

void PhotoshopFilterHost::Rescan(const std::function<void(int done, int total)>& progress)
{
    manager_.Rescan(progress);
}

std::vector<PhotoshopFilterModule> PhotoshopFilterHost::Modules() const
{
    std::vector<PhotoshopFilterModule> modules;
    for (int i = 0; i < manager_.GetPlugInCount(); ++i) {
        const filters::AdobeFilterPlugin& plugIn = *manager_.GetPlugIn(i);
        PhotoshopFilterModule module{plugIn.Path(), {}};
        for (int f = 0; f < plugIn.GetFilterCount(); ++f) {
            const filters::AdobeFilterPlugin::FilterInfo& filter = *plugIn.GetFilter(f);
            module.filters.push_back(PhotoshopFilter{filter.category, filter.name, plugIn.IsRunnable()});
        }
        modules.push_back(std::move(module));
    }
    return modules;
}

namespace {

std::string PlugInText(UINT id)
{
    return LoadTextWithTitle(EditorFrameResources(), id, 1024);
}

bool IsEmptyFilterRect(const RECT& r)
{
    return r.left >= r.right || r.top >= r.bottom;
}

const FilterMenuEntry* FindEntry(const std::vector<FilterMenuEntry>& entries, UINT id)
{
    for (const FilterMenuEntry& entry : entries)
        if (entry.applyId == id || entry.aboutId == id)
            return &entry;
    return nullptr;
}

// Runs a call of the worker's filter on the main thread and waits for it. The worker gives up a
// call that has not started once the window's worker is told to stop (the window is closing and
// waits for the job), so the two never wait for each other.
bool RunOnMainThread(const std::function<void()>& call, const CQORPhotoEditorThread& worker)
{
    struct Handoff {
        std::mutex lock;
        std::condition_variable changed;
        bool started = false;
        bool done = false;
        bool abandoned = false;
    };
    auto handoff = std::make_shared<Handoff>();
    const bool posted = worker.PostToMainThread([handoff, &call] {
        {
            std::lock_guard<std::mutex> held(handoff->lock);
            if (handoff->abandoned)
                return;
            handoff->started = true;
        }
        call();
        std::lock_guard<std::mutex> held(handoff->lock);
        handoff->done = true;
        handoff->changed.notify_all();
    });
    if (!posted)
        return false;
    std::unique_lock<std::mutex> held(handoff->lock);
    while (!handoff->done) {
        if (!handoff->started && worker.StopRequested()) {
            handoff->abandoned = true;
            return false;
        }
        handoff->changed.wait_for(held, std::chrono::milliseconds(50));
    }
    return true;
}

struct FilterJob {
    filters::AdobeFilterPlugin* plugIn = nullptr;
    int index = 0;
    std::string name;
    PictureHolder picture;
    PictureHolder mask;
    RECT rectangle{0, 0, 0, 0};
    filters::FilterColours colours;
    Dib* result = nullptr;
    int code = filters::kFilterFailed;

    ~FilterJob() { DeleteDib(result); }
};

} // namespace

void CQORPhotoEditorFrame::MapPlugInFilterCommands()
{
    CommandMap& map = Commands();
    map.OnRange(ID_PE_PLUGIN_FILTER_FIRST, ID_PE_PLUGIN_FILTER_LAST, [this](UINT id) {
        const FilterMenuEntry* entry = FindEntry(filterEntries_, id);
        if (!entry)
            return;
        if (id == entry->applyId)
            RunPhotoshopFilter(entry->module, entry->filterIndex);
        else
            ShowPhotoshopFilterAbout(entry->module, entry->filterIndex);
    });
    map.OnUpdateRange(ID_PE_PLUGIN_FILTER_FIRST, ID_PE_PLUGIN_FILTER_LAST, [this](CmdUI& ui) {
        const FilterMenuEntry* entry = FindEntry(filterEntries_, ui.Id());
        const bool apply = entry && entry->applyId == ui.Id();
        ui.Enable(entry && entry->runnable && (!apply || (picture_ && !worker_.IsBusy())));
    });
}

void CQORPhotoEditorFrame::ShowPhotoshopFilterAbout(int module, int index)
{
    filters::AdobeFilterPlugin* plugIn = PhotoshopFilterCatalogue().PlugIn(module);
    if (!plugIn || plugIn->IsBusy() || plugIn->Load() != 0)
        return;
    plugIn->About(index, this);
    plugIn->Unload();
}

void CQORPhotoEditorFrame::RunPhotoshopFilter(int module, int index)
{
    filters::AdobeFilterPlugin* plugIn = PhotoshopFilterCatalogue().PlugIn(module);
    if (!plugIn || !picture_ || worker_.IsBusy())
        return;
    // Another window's run owns the module: loading it again here would unload it under that run.
    if (plugIn->IsBusy()) {
        ShowWarning(IDS_PE_FILTER_BUSY);
        return;
    }
    if (plugIn->Load() != 0)
        return;
    AnchorFloatingSelection();
    auto job = std::make_shared<FilterJob>();
    job->plugIn = plugIn;
    job->index = index;
    job->name = plugIn->GetFilter(index) ? plugIn->GetFilter(index)->name : std::string();
    job->colours.foreground = static_cast<COLORREF>(tools_.ForegroundColor);
    job->colours.background = static_cast<COLORREF>(tools_.BackgroundColor);
    // The worker reads copies, so the window's picture stays free to be shown meanwhile.
    job->picture.reset(new Dib);
    const SelectionMask* selection = Selection();
    const RECT bounds = selection ? selection->GetBounds() : RECT{0, 0, 0, 0};
    if (!job->picture->Assign(*picture_)) {
        plugIn->Unload();
        return;
    }
    if (selection && selection->GetMask() && !IsEmptyFilterRect(bounds)) {
        job->rectangle = bounds;
        job->mask.reset(new Dib);
        if (!job->mask->Assign(*selection->GetMask())) {
            plugIn->Unload();
            return;
        }
    }
    char status[512];
    std::snprintf(status, sizeof status, PlugInText(IDS_PE_APPLYING_FILTER).c_str(), job->name.c_str());
    SetPaneText(0, status);
    modules::CallJournal* journal = &list_.PlugIns().GetJournal();
    QPointer<QWidget> owner(this);
    RunProgressJob(
        [job, journal, owner, cancel = cancel_, worker = &worker_](const Progress& progress) {
            filters::FilterRunRequest request;
            request.filterIndex = job->index;
            request.owner = owner.data();
            request.picture = job->picture.get();
            request.mask = job->mask.get();
            request.selection = job->rectangle;
            request.result = &job->result;
            request.colours = &job->colours;
            request.progress = [&progress](int done, int total) { progress(done, total); };
            request.aborted = [cancel] { return cancel->load(); };
            request.journal = journal;
            request.onWindowThread = [worker](const std::function<void()>& call) {
                return RunOnMainThread(call, *worker);
            };
            job->code = job->plugIn->Run(request);
        },
        [this, job] {
            job->plugIn->Unload();
            SetPaneText(0, "");
            PictureHolder result(job->result);
            job->result = nullptr;
            FinishPhotoshopFilter(job->code, std::move(result), job->mask.get(), job->rectangle, job->name);
        },
        true);
}

void CQORPhotoEditorFrame::FinishPhotoshopFilter(int code, PictureHolder result, const Dib* mask, RECT rectangle,
                                                 const std::string& name)
{
    switch (code) {
    case filters::kFilterDone:
        break;
    case filters::kFilterCancelled:
        return;
    case filters::kFilterBusy:
        ShowWarning(IDS_PE_FILTER_BUSY);
        return;
    case filters::kFilterFaulted:
        ShowWarning(IDS_PE_FILTER_FAULTED);
        return;
    default:
        ShowWarning(IDS_PE_FILTER_FAILED);
        return;
    }
    if (!result || !picture_)
        return;
    if (!mask) {
        RecordPictureChange(result.release(), nullptr, name, true);
        return;
    }
    // Only the selected pixels change: the result goes onto a copy through the whole mask.
    CompositeParams params;
    params.opacity = 100;
    Dib* blended = CompositeDibsIntoNew(picture_.get(), nullptr, result.get(), mask, params, 0, 0);
    if (!blended)
        return;
    // Filters may spread a little past the selection's edge (blurs); the step keeps a margin.
    rectangle = RECT{rectangle.left - 2, rectangle.top - 2, rectangle.right + 2, rectangle.bottom + 2};
    RecordPictureChange(blended, &rectangle, name, true);
}

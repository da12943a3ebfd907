// The entry operations: the dialog's kind and mode, its request, its pictures and the run.

#include "printing/PrintEntries.h"

#include "core/ProgressDialog.h"
#include "model/DirEntry.h"
#include "plugins/host/Image.h"
#include "printing/PrintDlg.h"
#include "printing/PrintResources.h"

#include <QCoreApplication>
#include <QWidget>

#include <filesystem>
#include <memory>

namespace {

std::function<bool(CPrintDlg&)> dialogHook;
std::function<void(ProgressDialog&, int)> loadingHook;

PrintDialogRequest DialogRequest(const PrintRequest& request, int kind)
{
    PrintDialogRequest setup;
    setup.owner = request.owner;
    setup.title = request.title;
    setup.settingsKey = request.settingsKey;
    if (!request.helpFile.empty())
        setup.helpPath = (std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) /
                          request.helpFile).string();
    if (kind != kPrintKindOutput)
        setup.moreOptionsPage = request.moreOptionsPage;
    setup.scale = request.scale;
    setup.inMemory = request.inMemory;
    setup.colour.enabled = request.colourManagement;
    setup.colour.proofing = request.proofing;
    setup.colour.colorSpace = request.colorSpace;
    setup.colour.monitorProfile = request.monitorProfile;
    setup.colour.proofProfile = request.proofProfile;
    setup.colour.printerProfile = request.printerProfile;
    setup.showColourButton = request.colourButton;
    setup.show = request.show;
    setup.sourceRect = request.sourceRect;
    return setup;
}

void BringOwnerBack(HWND owner)
{
    if (QWidget* window = owner ? WidgetFromHandle(owner) : nullptr) {
        window->raise();
        window->show();
    }
}

void RunDialog(CPrintDlg& dialog, HWND owner)
{
    if (!dialogHook || dialogHook(dialog))
        dialog.Run();
    BringOwnerBack(owner);
}

// Picture i belongs to entry i: a shortcut stands for its target, and an entry that gives no
// picture is left out of both lists.
int RunOnEntries(const PrintRequest& request, CDataManagerContext* context, const CDirRefTable* entries, int kind)
{
    if (!context || !entries)
        return 0;
    CDirRefTable targets;
    std::vector<std::unique_ptr<Image>> pictures;
    for (std::int32_t i = 0; i < entries->GetCount(); ++i) {
        DirEntryRefCountPtr entry = (*entries)[i];
        if (entry && entry->IsShortcut())
            entry = entry->GetShortcutTarget();
        Image* picture = entry ? entry->GetImage(true) : nullptr;
        if (!picture)
            continue;
        pictures.emplace_back(picture);
        targets.Add(entry);
    }
    CPrintDlg dialog(DialogRequest(request, kind), kind, request.owner ? WidgetFromHandle(request.owner) : nullptr);
    dialog.SetPictures(std::move(pictures), context, &targets);
    RunDialog(dialog, request.owner);
    return 1;
}

// Reads every page's descriptor of each picture under a progress that can cancel.
bool LoadPictures(const PrintRequest& request, const std::vector<Image*>& pictures)
{
    ProgressDialog progress;
    progress.Create(PrintingInstance(), request.owner, 0, 0, false);
    progress.SetTitle(PrintString(IDS_LOADING_PICTURES).c_str());
    progress.SetSmoothBar(true);
    const int count = static_cast<int>(pictures.size());
    for (int i = 0; i < count; ++i) {
        Image* picture = pictures[static_cast<std::size_t>(i)];
        if (picture)
            picture->LoadAllPageInfo();
        if (loadingHook)
            loadingHook(progress, i);
        if (!progress.PumpMessages()) {
            progress.Close();
            return false;
        }
        progress.SetSubRange(100 * i, 100 * i + 100, 100 * count);
        const char* name = picture ? picture->GetSourceName() : nullptr;
        progress.SetMessage(name ? name : "");
    }
    progress.Close();
    return true;
}

int RunOnMemory(const PrintRequest& request, CDataManagerContext* context, const CDirRefTable* entries,
                const std::vector<Image*>& pictures)
{
    if (pictures.empty() || !LoadPictures(request, pictures))
        return 0;
    CPrintDlg dialog(DialogRequest(request, kPrintKindBoth), kPrintKindBoth,
                     request.owner ? WidgetFromHandle(request.owner) : nullptr);
    dialog.BorrowPictures(pictures, context, entries);
    RunDialog(dialog, request.owner);
    return 1;
}

}  // namespace

int PrintDirEntries(const PrintRequest& request, CDataManagerContext* context, const CDirRefTable* entries)
{
    return RunOnEntries(request, context, entries, kPrintKindBoth);
}

int PrintImageList(const PrintRequest& request, CDataManagerContext* context, const CDirRefTable* entries)
{
    return RunOnEntries(request, context, entries, kPrintKindFullPage);
}

int PrintContactSheet(const PrintRequest& request, CDataManagerContext* context, const CDirRefTable* entries)
{
    return RunOnEntries(request, context, entries, kPrintKindContactSheet);
}

int ExportContactSheet(const PrintRequest& request, CDataManagerContext* context, const CDirRefTable* entries)
{
    return RunOnEntries(request, context, entries, kPrintKindOutput);
}

int PrintEditedImage(const PrintRequest& request, CDataManagerContext* context, const CDirRefTable* entries,
                     const std::vector<Image*>* pictures)
{
    if (!context || !pictures)
        return 0;
    return RunOnMemory(request, context, entries, *pictures);
}

int PrintMemoryImage(const PrintRequest& request, const std::vector<Image*>* pictures)
{
    return pictures ? RunOnMemory(request, nullptr, nullptr, *pictures) : 0;
}

int PrintHeldPictures(const PrintRequest& request, const std::vector<Image*>& pictures)
{
    PrintRequest held = request;
    held.inMemory = 1;
    CPrintDlg dialog(DialogRequest(held, kPrintKindBoth), kPrintKindBoth,
                     request.owner ? WidgetFromHandle(request.owner) : nullptr);
    dialog.BorrowPictures(pictures, nullptr, nullptr);
    RunDialog(dialog, request.owner);
    return 1;
}

void SetPrintDialogHook(std::function<bool(CPrintDlg&)> hook)
{
    dialogHook = std::move(hook);
}

void SetPictureLoadingHook(std::function<void(ProgressDialog&, int)> hook)
{
    loadingHook = std::move(hook);
}

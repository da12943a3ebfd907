// The editor window's print, print-selected and screen-capture commands.
#include "photoeditor/frame/EditorFrame.h"
#include "photoeditor/frame/PrintCapture.h"

#include "acquire/CaptureDelivery.h"
#include "acquire/CaptureSettingsDlg.h"
#include "comparator/addfile/AddFileBar.h"
#include "comparator/addfile/AddFileView.h"
#include "core/ProgressDialog.h"
#include "core/WindowUtils.h"
#include "editing/EditMgr.h"
#include "imaging/Dib.h"
#include "photoeditor/EditorWindows.h"
#include "photoeditor/Settings.h"
#include "photoeditor/Utilities.h"
#include "photoeditor/frame/EditorResources.h"
#include "platform/ui/Dialogs.h"
#include "plugins/host/Image.h"
#include "plugins/host/PageData.h"
#include "printing/PrintEntries.h"

#include <QCoreApplication>

#include <atomic>
#include <memory>

namespace {

const StringResource kPrintStrings[] = {
    {IDS_PE_PREPARING_PRINT, "正在準備列印圖片..."},
};

CaptureDialogHook captureHook;
PrintRequestHook requestHook;

std::string PrintCaptureText(UINT id)
{
    static const bool registered = [] {
        RegisterStringTable("QORPhotoEditor3", kPrintStrings);
        return true;
    }();
    (void)registered;
    return LoadTextWithTitle(EditorFrameResources(), id, 1024);
}

PrintRequest EditorPrintRequest(HWND owner, bool withLayoutHelp)
{
    PrintRequest request;
    request.instance = PhotoEditorInstance();
    request.owner = owner;
    request.title = kPhotoEditorProductName;
    request.settingsKey = std::string(kPhotoEditorSettingsPath) + "\\PrintOptions";
    if (withLayoutHelp)
        request.moreOptionsPage = "Tessaline3_CS.chm";
    request.inMemory = 1;
    if (requestHook)
        requestHook(request);
    return request;
}

// The pictures of a print run and what their pages show; a deep picture a page shows is held
// here until the dialog has ended.
struct PrintPictures {
    std::vector<std::unique_ptr<Image>> images;
    std::vector<PictureHolder> shown;

    std::vector<Image*> List() const
    {
        std::vector<Image*> list;
        for (const auto& image : images)
            list.push_back(image.get());
        return list;
    }
    // The image's page shows the picture: a copy of it, or, for a deep one, the picture
    // itself, held here when it is the run's own.
    bool Show(Image& image, int page, PictureHolder picture)
    {
        if (!picture || !Show(image, page, *picture))
            return false;
        if (picture->IsDeep())
            shown.push_back(std::move(picture));
        return true;
    }
    // The window's picture as shown: a deep one, which the page would only point at, is
    // copied and the copy held here, so that the print run holds nothing of the window's
    // across its dialog. A page of -1 makes the image of the picture alone.
    bool ShowPicture(Image& image, int page, const Dib* picture)
    {
        if (!picture)
            return false;
        if (!picture->IsDeep())
            return Show(image, page, *picture);
        PictureHolder copy(new Dib);
        return copy->Assign(*picture) && Show(image, page, std::move(copy));
    }

private:
    static bool Show(Image& image, int page, const Dib& picture)
    {
        Dib* dib = const_cast<Dib*>(&picture);
        return (page < 0 ? image.SetFromDib(dib) : image.SetPageFromDib(page, dib)) != 0;
    }
};

// The decode runs on the window's worker; the dialog belongs to the user-interface thread, so
// the worker only posts the rows done back through itself and the dialog moves when its queue
// is pumped. Every such call comes back before the decode's own end, while this still exists.
class PrintDecodeProgress {
public:
    PrintDecodeProgress(HWND owner, const CQORPhotoEditorThread& worker) : worker_(worker)
    {
        dialog_.Create(PhotoEditorInstance(), owner, 0, 0, false);
        dialog_.SetTitle(kPhotoEditorProductName);
        dialog_.SetMessage(PrintCaptureText(IDS_PE_PREPARING_PRINT).c_str());
        // A stopped decode would read as a damaged file; the preparation runs to its end.
        dialog_.ShowCancelButton(false);
        shown_ = dialog_.Dialog() != nullptr;
    }
    void BeginPage(int page, int pages)
    {
        pages_ = std::max(1, pages);
        page_ = page;
    }
    static int32_t Report(void* context, int32_t done, int32_t total)
    {
        auto* self = static_cast<PrintDecodeProgress*>(context);
        if (total <= 0 || !self->shown_)
            return 1;
        // Over all pages in thousandths, so a page's rows move one share of the bar.
        const long long share = 1000LL * std::min(done, total) / total;
        const int position = static_cast<int>((self->page_ * 1000LL + share) / self->pages_);
        if (self->posted_.exchange(position) != position)
            self->worker_.PostToMainThread([self] {
                if (self->dialog_.Dialog())
                    self->dialog_.SetProgress(self->posted_.load(), 1000);
            });
        return 1;
    }

private:
    const CQORPhotoEditorThread& worker_;
    ProgressDialog dialog_;
    bool shown_ = false; // set before the decode starts
    std::atomic<int> pages_{1};
    std::atomic<int> page_{0};
    std::atomic<int> posted_{-1};
};

// Every page of the file decoded; null when it does not decode.
std::unique_ptr<Image> DecodeForPrinting(PlugInManager& manager, const std::string& path,
                                         PrintDecodeProgress* progress = nullptr)
{
    auto image = std::make_unique<Image>(manager, path.c_str());
    if (!image->CanOpen())
        return nullptr;
    image->LoadAllPageInfo();
    DecodeOptions options;
    if (progress) {
        options.progress = &PrintDecodeProgress::Report;
        options.progressContext = progress;
    }
    for (int page = 0; page < std::max(1, image->GetPageCount()); ++page) {
        if (progress)
            progress->BeginPage(page, image->GetPageCount());
        if (image->SetCurrentPage(page) != 0 || !image->Decode(options) ||
            (!image->GetPageBitmap(page) && !image->GetPageDib(page)))
            return nullptr;
    }
    image->SetCurrentPage(0);
    return image;
}

// The page shows the window's metadata without owning it: the window keeps it for saving and
// outlives the modal print run.
void ReferToMetadata(Image& image, int page, Metadata* metadata)
{
    ImagePage* record = image.GetPage(page);
    if (!record || !metadata)
        return;
    if ((record->flags & kPageOwnsMetadata) && record->metadata != metadata)
        delete record->metadata;
    record->metadata = metadata;
    record->flags = (record->flags & ~static_cast<DWORD>(kPageOwnsMetadata)) | kPageHasMetadata;
}

} // namespace

void SetPrintRequestHook(PrintRequestHook hook)
{
    requestHook = std::move(hook);
}

void SetCaptureDialogHook(CaptureDialogHook hook)
{
    captureHook = std::move(hook);
}

void CQORPhotoEditorFrame::MapPrintAndCaptureCommands()
{
    CommandMap& map = Commands();
    map.On(ID_PE_PRINT_PICTURE, [this] { PrintCurrentPicture(); });
    map.On(ID_PE_PRINT_SELECTED_IMAGES, [this] { PrintSelectedImages(); });
    map.On(ID_PE_SCREEN_CAPTURE, [this] { CaptureScreen(); });
}

bool CQORPhotoEditorFrame::ApplyOpenEditingPage(UINT command)
{
    CEditMgr* manager = EditMgr();
    if (!editingBusy_ || !manager || !manager->GetCurrentSheet())
        return true;
    if (manager->IsComputing()) {
        // We were reached from inside the render's progress pump: applying now would start a
        // second render over the running one. The render is asked to stop, and the command
        // comes back through the queue after it.
        manager->CancelPreview();
        PostMessage(Handle(), WM_COMMAND, command, 0);
        return false;
    }
    manager->ApplyFilter(TRUE);
    return true;
}

void CQORPhotoEditorFrame::PrintCurrentPicture()
{
    WaitForWorker();
    if (!picture_ || !ApplyOpenEditingPage(ID_PE_PRINT_PICTURE))
        return;
    PrintPictures run;
    if (mustSaveAs_ || path_.empty()) {
        // Never saved: the picture as the window shows it.
        run.images.push_back(std::make_unique<Image>(list_.PlugIns(), nullptr, false));
        if (!run.ShowPicture(*run.images.back(), -1, ShownPicture()))
            return;
    } else {
        std::unique_ptr<Image> image;
        {
            PrintDecodeProgress progress(Handle(), worker_);
            RunOnWorkerAndWait([&image, &manager = list_.PlugIns(), path = path_, &progress] {
                image = DecodeForPrinting(manager, path, &progress);
            });
        }
        if (!image) {
            ShowWarning(IDS_PE_DAMAGED_PICTURE);
            return;
        }
        // The current page as shown; edited pages from their copies; the rest as the file has them.
        // The picture is taken only now, after the wait for the decode, which would let a
        // result of the worker replace it.
        for (int page = 0; page < image->GetPageCount() && page < PageCount(); ++page) {
            const CQORPhotoEditorPage& record = *pages_[static_cast<std::size_t>(page)];
            if (page == currentPage_)
                run.ShowPicture(*image, page, ShownPicture());
            else if (record.modified || record.hasCopy)
                run.Show(*image, page, PictureHolder(LoadPageCopy(record)));
        }
        if (Metadata* metadata = image_ ? image_->GetPageMetadata(currentPage_) : nullptr)
            for (int page = 0; page < image->GetPageCount(); ++page)
                ReferToMetadata(*image, page, metadata);
        run.images.push_back(std::move(image));
    }
    PrintHeldPictures(EditorPrintRequest(Handle(), true), run.List());
}

void CQORPhotoEditorFrame::PrintSelectedImages()
{
    PrintPictures run;
    if (imageBrowser_ && imageBrowser_->List()) {
        CAddFileView& view = *imageBrowser_->List();
        for (int index : view.GetSelectedItems()) {
            const std::string path = view.GetItemPath(index);
            std::unique_ptr<Image> image;
            {
                PrintDecodeProgress progress(Handle(), worker_);
                RunOnWorkerAndWait([&image, &manager = list_.PlugIns(), &path, &progress] {
                    image = DecodeForPrinting(manager, path, &progress);
                });
            }
            if (!image) {
                ShowWarning(IDS_PE_DAMAGED_PICTURE);
                return;
            }
            run.images.push_back(std::move(image));
        }
    }
    PrintHeldPictures(EditorPrintRequest(Handle(), false), run.List());
}

void CQORPhotoEditorFrame::CaptureScreen()
{
    std::vector<HWND> hidden;
    for (CQORPhotoEditorFrame* window : list_.Windows())
        if (!window->isMinimized())
            hidden.push_back(window->Handle());
    CCaptureSettingsDlg dialog(Handle());
    dialog.SetPassThroughValue1(1);
    SetCaptureHiddenWindows(hidden);
    // The finished capture comes back to this program as an untitled picture.
    CCaptureSettingsDlg::SetEditorPath(QCoreApplication::applicationFilePath().toStdString());
    SetCapturePlugInManager(&list_.PlugIns());
    if (!captureHook || captureHook(dialog))
        dialog.exec();
}

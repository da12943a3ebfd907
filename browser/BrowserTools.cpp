// The desktop's dialogs and tools behind the browser frame's everyday commands.

#include "browser/BrowserTools.h"

#include "batch/ResizeJob.h"
#include "batch/convert/ConvertJob.h"
#include "batch/exposure/FilterJob.h"
#include "batch/rotate/RotateJob.h"
#include "batch/rename/RenameJob.h"
#include "batch/timestamp/TimeStampJob.h"
#include "batch/exif/CopyExifJob.h"
#include "batch/exif/SetExifJob.h"
#include "batch/filelist/GenerateFileList.h"
#include "browser/BatchOutputCatalogue.h"

#include "acquire/wizard/SyncSettingsDlg.h"
#include "browser/Browser.h"
#include "browser/BrowserExternal.h"
#include "browser/BrowserHost.h"
#include "browser/LumvexFrame.h"
#include "browser/MoveCopyFolderTree.h"
#include "browser/panes/PropertyPickers.h"
#include "controls/TipDialog.h"
#include "core/DBNotificationHandlers.h"
#include "core/Options.h"
#include "core/ProgramHelp.h"
#include "core/ShellUtils.h"
#include "datamanager/DBFSAccess.h"
#include "datamanager/DataManagerContext.h"
#include "dialogs/AudioEditorDialog.h"
#include "dialogs/CaptionFilterDialogs.h"
#include "dialogs/FileEntryDialogs.h"
#include "dialogs/MoveCopyFilesToDlg.h"
#include "dialogs/SyncWizard.h"
#include "imageview/OpenImageDialog.h"
#include "platform/files/Paths.h"
#include "model/AmbryxCatalogue.h"
#include "model/FileOperation.h"
#include "model/FolderFactory.h"
#include "model/VirtualFolder.h"
#include "platform/shell/Help.h"
#include "platform/shell/Shell.h"
#include "plugins/host/Image.h"
#include "plugins/host/ImageClipboard.h"
#include "plugins/host/PlugInManager.h"
#include "writing/Wallpaper.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <list>
#include <memory>

namespace {

// The wizard's answers go back in the request; the browser stores the set.
int RunSyncWizard(QWidget* owner, ExternalDialogRequest& request)
{
    std::vector<CDBSyncDeviceRec> existing;
    if (auto* browser = dynamic_cast<CBrowser*>(owner))
        browser->ReadSyncList(&existing);
    CSyncWizard wizard(owner, request.texts.empty() ? std::string() : request.texts[0], std::move(existing));
    if (wizard.DoModal() != ID_WIZFINISH)
        return kWizardCancel;
    request.sync = wizard.settings;
    request.projectName = wizard.name;
    request.schedule = wizard.schedule != 0;
    request.syncNow = wizard.runNow != 0;
    return kWizardFinish;
}

constexpr UINT kResizeCommand = 2045;
constexpr UINT kConvertCommand = 2043;
constexpr UINT kExposureCommand = 2046;
constexpr UINT kRotateCommand = 2044;
constexpr UINT kRenameCommand = 2220;
constexpr UINT kTimeStampCommand = 2047;
constexpr UINT kCopyExifCommand = 2434;
constexpr UINT kSetExifCommand = 2435;

PlugInManager* PlugIns()
{
    IBrowserHost* host = BrowserHost();
    return host ? host->GetSlideShowPlugIns() : nullptr;
}

// What a tool's job reports: the files it changed, made and removed.
struct BatchLists {
    std::list<std::string> changed, made, removed;
};

// A tool's job over the entries, with the catalogue and the plug-ins the program uses.
template <typename Job, typename... Extra>
void RunTool(IBrowser* browser, const CDirRefTable& entries, BatchLists& lists, const Extra&... extra)
{
    IBrowserHost* host = BrowserHost();
    Job job(browser, &lists.changed, &lists.made, &lists.removed, host ? host->GetHelpFilePath() : std::string());
    BrowserBatchCatalogue catalogue(browser);
    job.SetCatalogue(&catalogue);
    PlugInManager* manager = GetFolderModelPlugIns().GetManager();
    job.SetPlugIns(manager ? manager : PlugIns());
    job.Run(kOptionsKeyPath, shell::GetSpecialFolder(shell::SpecialFolder::Pictures), entries, extra...);
}

class DesktopBrowserTools : public IBrowserTools {
public:
    int AskCaption(QWidget* owner, std::string& caption, const std::string& title, bool offerApplyToAll,
                   bool* applyToAll) override
    {
        CSetCaptionDlg dialog(owner);
        dialog.SetCaption(caption);
        dialog.SetTitle(title);
        dialog.SetSeveral(offerApplyToAll ? 1 : 0);
        if (dialog.DoModal() != IDOK)
            return kToolCancel;
        caption = dialog.GetCaption();
        if (applyToAll)
            *applyToAll = dialog.GetApplyToAll() != 0;
        return kToolOk;
    }

    int AskBasketDelete(QWidget* owner, bool* deleteFromDisk) override
    {
        CImageBasketDeleteDialog dialog(owner);
        dialog.deletePermanently = *deleteFromDisk ? 1 : 0;
        if (dialog.DoModal() != IDOK)
            return kToolCancel;
        *deleteFromDisk = dialog.deletePermanently != 0;
        return kToolOk;
    }

    int AskTransferFolder(QWidget* owner, int move, const CDirRefTable& entries, std::string* folder) override
    {
        // The window's options keep the collision choice and the history; its context makes the
        // destination's folder.
        auto* browser = dynamic_cast<IBrowser*>(owner);
        FileOperationRequest request;
        request.operation = move ? FILEOP_MOVE : FILEOP_COPY;
        request.entries = std::make_unique<CDirRefTable>(entries);
        CMoveCopyFilesToDlg dialog(owner, &request, browser ? browser->GetDataContext() : nullptr,
                                   browser ? browser->GetOptions() : nullptr, &MakeMoveCopyFolderTree, browser);
        if (dialog.DoModal() != IDOK || !request.target)
            return kToolCancel;
        *folder = request.target->GetPath();
        return kToolOk;
    }

    bool RunOpenDialog(QWidget* owner, OpenRequest& request) override
    {
        PlugInManager* manager = PlugIns();
        if (!manager)
            return false;
        OpenImageDialog dialog(*manager);
        dialog.owner = WindowHandle(owner);
        dialog.multiSelect = true;
        dialog.title = request.title;
        dialog.initialFolder = request.folder;
        dialog.showPreview = request.showPreview;
        dialog.filterIndex = request.filterIndex;
        dialog.previewGamma = request.gamma;
        const bool confirmed = dialog.DoModal() == 1;
        request.showPreview = dialog.showPreview;
        request.filterIndex = dialog.filterIndex;
        request.refused = dialog.couldNotOpen;
        // The dialog returns the last chosen first.
        request.files.assign(dialog.files.rbegin(), dialog.files.rend());
        return confirmed;
    }

    // The single-property picker over the metadata of the owner's window.
    bool PickProperty(QWidget* owner, int* tag, int* group) override
    {
        auto* browser = dynamic_cast<IBrowser*>(owner);
        auto* context =
            browser ? dynamic_cast<DataManager::CDataManagerContext*>(browser->GetDataContext()) : nullptr;
        if (!context || !tag || !group)
            return false;
        CSinglePropertyPickerDialog dialog(context, owner, 0);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        *tag = dialog.Tag();
        *group = dialog.Group();
        return true;
    }

    bool ChooseDetails(QWidget* owner) override
    {
        auto* browser = dynamic_cast<IBrowser*>(owner);
        auto* context =
            browser ? dynamic_cast<DataManager::CDataManagerContext*>(browser->GetDataContext()) : nullptr;
        COptions* options = browser ? browser->GetOptions() : nullptr;
        if (!context || !options)
            return false;
        CPropertyPickerDialog dialog(context, options->GetFileListOptions(), owner);
        return dialog.exec() == QDialog::Accepted;
    }

    int SetWallpaper(QWidget* owner, const char* picture, int flags, double gamma) override
    {
        PlugInManager* manager = PlugIns();
        if (!manager)
            return 0;
        return SetDesktopWallpaper(*manager, WindowHandle(owner), picture, flags, gamma, nullptr);
    }

    // The tools that have landed run their wizards; the others run nothing until they land.
    void RunBatchTool(UINT command, IBrowser* browser, const CDirRefTable& entries, std::vector<std::string>& modified,
                      std::vector<std::string>& created, std::vector<std::string>& deleted) override
    {
        BatchLists lists;
        if (command == kResizeCommand)
            RunTool<ResizeJob>(browser, entries, lists);
        else if (command == kConvertCommand)
            RunTool<ConvertJob>(browser, entries, lists);
        else if (command == kExposureCommand)
            RunTool<FilterJob>(browser, entries, lists, std::string("EXPOSURE"));
        else if (command == kRotateCommand)
            RunTool<RotateJob>(browser, entries, lists);
        else if (command == kRenameCommand)
            RunTool<RenameJob>(browser, entries, lists);
        else if (command == kTimeStampCommand)
            RunTool<TimeStampJob>(browser, entries, lists);
        else if (command == kCopyExifCommand)
            RunTool<CopyExifJob>(browser, entries, lists);
        else if (command == kSetExifCommand)
            RunTool<SetExifJob>(browser, entries, lists);
        // The jobs put each file at the head of their lists, newest first: the list takes them
        // in the order they were made, which is the order of their pictures.
        modified.insert(modified.end(), lists.changed.rbegin(), lists.changed.rend());
        created.insert(created.end(), lists.made.rbegin(), lists.made.rend());
        deleted.insert(deleted.end(), lists.removed.rbegin(), lists.removed.rend());
    }
    // The list's columns are those of the owner's details view.
    void GenerateFileList(QWidget* owner, bool fromBasket, const CDirRefTable& entries,
                          const std::string& description) override
    {
        auto* browser = dynamic_cast<IBrowser*>(owner);
        EntriesListSource source(entries, browser ? browser->GetOptions() : nullptr,
                                 browser ? browser->GetDataContext() : nullptr);
        CGenerateFileList list(source, owner, description, fromBasket);
        list.Run();
    }

    void OpenBrowser(const std::string& path) override
    {
        if (IBrowserHost* host = BrowserHost())
            host->OpenNewBrowser(path);
    }

    bool CopyPicture(QWidget* owner, const DirEntryRefCountPtr& entry, const std::string&) override
    {
        std::unique_ptr<Image> image(entry ? entry->GetImage(true) : nullptr);
        return image && CopyImageToClipboard(image.get(), 0, nullptr, nullptr, nullptr, WindowHandle(owner), 0) == 1;
    }

    LONG StartProgram(const std::vector<std::string>& argv) override { return shell::StartProcess(argv); }

    LONG OpenWithDesktop(const std::string& path, const std::string& verb) override
    {
        return ShellOpenFile(path, files::ParentPath(path), verb.c_str()) ? ERROR_SUCCESS
                                                                           : static_cast<LONG>(ERROR_FILE_NOT_FOUND);
    }

    LONG OpenAddress(const std::string& address) override { return shell::ShellOpen(address, "open"); }

    bool ShowTipOfTheDay(QWidget* owner, const std::string& tipFile) override
    {
        CTipDlg dialog(owner, tipFile.c_str());
        dialog.DoModal();
        return dialog.ShowsAtStartup();
    }

    LONG ShowHelp(const std::string& helpFile, int topic) override
    {
        return shell::OpenHelpPage(HelpFolderOf(helpFile), topic < 0 ? shell::kHelpContents : topic);
    }

    // The plug-in manager's own dialogs, and those the application holds; the dialogs of the
    // program's other windows join as their windows do, until then the commands that start
    // them run nothing.
    int RunExternalDialog(QWidget* owner, ExternalDialogRequest& request) override
    {
        PlugInManager* manager = PlugIns();
        IBrowserHost* host = BrowserHost();
        switch (request.kind) {
        case ExternalDialog::PlugInSettings:
            if (!manager)
                return kToolCancel;
            // The sheet answers as a dialog does (IDOK is kToolOk).
            return manager->ShowOptionsSheet(nullptr, owner, ProgramHelpCallback, PlugInManager::kAllFamilies);
        case ExternalDialog::FileListFilters: {
            auto* frame = dynamic_cast<CLumvexFrame*>(owner);
            if (!frame || !frame->GetOptions())
                return kToolCancel;
            CFiltersDlg dialog(owner, frame->GetOptions());
            return dialog.DoModal() == IDOK ? kToolOk : kToolCancel;
        }
        case ExternalDialog::AudioEditor:
            if (request.entries.GetCount() < 1 || request.texts.empty())
                return kToolCancel;
            return OpenAudioEditor(request.entries[0].Get(), request.texts[0], owner) ? kToolOk : kToolCancel;
        case ExternalDialog::Quarantine:
            if (manager)
                manager->ShowQuarantineDialog(owner);
            return kToolOk;
        case ExternalDialog::SyncWizard: return RunSyncWizard(owner, request);
        case ExternalDialog::SyncSettings: {
            auto* browser = dynamic_cast<CBrowser*>(owner);
            auto* context = browser ? dynamic_cast<DataManager::CDataManagerContext*>(browser->GetDataContext()) : nullptr;
            auto* access = context ? dynamic_cast<DataManager::CDBFSAccess*>(context->GetDBFSAccess()) : nullptr;
            const std::unique_ptr<ISyncSetStore> store = CatalogueSyncSetStore(access);
            SetDeviceSyncSettingsEditor([browser](QWidget* parent, std::vector<BYTE>& block) {
                SyncDeviceSettings settings;
                if (!SyncDeviceSettings::FromBlock(block.data(), block.size(), &settings))
                    return int(IDCANCEL);
                CACQUIRE_SYNC_SETTINGSDIAG dialog(&settings, browser, parent);
                const int result = dialog.DoModal();
                if (result == IDC_SYNC_SETTINGS_OK)
                    block = settings.ToBlock();
                return result;
            });
            CSyncMainSettings dialog(owner, *store, request.values.empty() ? IDD_SYNC_SETS : request.values[0]);
            dialog.DoModal();
            SetDeviceSyncSettingsEditor({});
            return kToolOk;
        }
        case ExternalDialog::SyncSchedule:
            if (!request.texts.empty())
                ScheduleSyncSet(request.texts[0], owner);
            return kToolOk;
        case ExternalDialog::AmbryxDiscUpdate: {
            // The disc in a drive brings its catalogued disc up to date; the operation shows
            // its own progress and messages.
            auto* browser = dynamic_cast<CBrowser*>(owner);
            DirEntryRefCountPtr disc = browser ? UpdateAmbryx(browser) : DirEntryRefCountPtr();
            if (!disc)
                return kToolCancel;
            request.entries.Add(disc);
            return kToolOk;
        }
        default: return host ? host->RunProgramDialog(owner, request) : kToolCancel;
        }
    }

    DirEntryRefCountPtr CreateAmbryxDisc(IBrowser* browser, const std::string& drivePath, bool* created) override
    {
        // Nothing of a disc whose cataloguing failed or was cancelled is left behind, so an
        // entry always stands for a disc made now.
        DirEntryRefCountPtr disc = NewAmbryx(browser, drivePath, nullptr);
        if (created)
            *created = static_cast<bool>(disc);
        return disc;
    }
};

} // namespace

std::shared_ptr<IBrowserTools> MakeDesktopBrowserTools()
{
    return std::make_shared<DesktopBrowserTools>();
}

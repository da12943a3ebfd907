// The desktop's side of the Database menu's wizards and dialogs: the description files' file
// dialogs are the toolkit's, the Options dialog, the import wizard and the database wizard are
// the program's own; the Create Disc wizard is the application's.

#include "browser/BrowserDatabaseTools.h"

#include "acquire/wizard/AcquireWizard.h"
#include "browser/Browser.h"
#include "browser/BrowserExternal.h"
#include "browser/BrowserHost.h"
#include "browser/BrowserResources.h"
#include "browser/BrowserTools.h"
#include "dialogs/FileEntryDialogs.h"
#include "maintenance/database/DBWizard.h"
#include "maintenance/database/ScanWizard.h"
#include "options/OptionsDlg.h"
#include "platform/disc/Disc.h"
#include "platform/resources/Resources.h"

#include <QFileDialog>

namespace {

// The program's root key, under which the database wizard and the reminder keep their values.
constexpr const char* kProgramKey = "Software\\Qor Systems\\Lumvex\\70";

// The Database menu's command object behind the frame's job: one wizard per command.
class DBWizardJob : public IMaintenanceJob {
public:
    explicit DBWizardJob(const std::string& catalogueFolder) : wizard_(catalogueFolder, kProgramKey) {}

    int Optimise(QWidget* owner, CDataManagerContext* context) override
    {
        return wizard_.RunOptimizeWizard(owner, context);
    }
    int Convert(QWidget* owner, CDataManagerContext* context) override
    {
        ran_ = wizard_.RunConvertWizard(owner, context);
        return ran_;
    }
    int Import(QWidget* owner, CDataManagerContext* context, int value) override
    {
        ran_ = wizard_.RunImportWizard(owner, context, value);
        return ran_;
    }
    int Export(QWidget* owner, int mode, const std::int64_t* ids, int count) override
    {
        return wizard_.RunExportWizard(owner, mode, ids, count);
    }
    int Restore(QWidget* owner) override { return wizard_.RunRestoreWizard(owner); }
    int BackupWizard(QWidget* owner, const std::string&, CDataManagerContext* context, bool discWriting) override
    {
        return wizard_.RunBackupWizard(owner, kProgramKey, context, discWriting);
    }
    int Maintenance(CBrowser* frame, const std::string& helpFile, const std::string& keyPath,
                    CDataManagerContext* context) override
    {
        return wizard_.RunFolderMaintenance(frame, helpFile, keyPath, context);
    }
    bool RestartNeeded() override { return ran_ == 1 && wizard_.Succeeded(); }
    bool RestartAfterOptimise() override { return wizard_.RestartNeeded(); }
    bool OfferConversion(QWidget* owner) override { return wizard_.OfferEarlierCatalogue(owner) == 1; }
    bool BackupReminderDue() override { return CDBWizard::IsBackupReminderDue(kProgramKey); }
    // OK stands for "do not remind me again", which the frame keeps in its options.
    int ShowBackupReminder(QWidget* owner, bool* backUpNow) override
    {
        bool keepReminding = true;
        *backUpNow = CDBWizard::ShowBackupReminder(owner, kProgramKey, &keepReminding);
        return keepReminding ? kDialogCancel : kDialogOk;
    }
    void StampBackupReminder() override { CDBWizard::StampBackupReminder(kProgramKey); }

private:
    CDBWizard wizard_;
    int ran_ = 0;
};

QString Text(UINT id, const char* fallback)
{
    const char* text = FindResourceString(BrowserResources(), id);
    return QString::fromUtf8(text ? text : fallback);
}

class DesktopDatabaseTools : public IBrowserDatabaseTools {
public:
    std::unique_ptr<IMaintenanceJob> MakeMaintenanceJob(const std::string& catalogueFolder, const std::string&) override
    {
        return std::make_unique<DBWizardJob>(catalogueFolder);
    }
    void RunScanWizard(IBrowser* browser) override { ::RunScanWizard(browser); }
    AcquireOutcome RunAcquireWizard(CBrowser* frame, const DeviceRequest* request, int startMode) override
    {
        AcquireRequest device;
        if (request)
            device = AcquireRequest{request->kind, request->text};
        CAcquireWizard wizard(frame, request ? &device : nullptr, startMode);
        AcquireOutcome outcome;
        outcome.result = wizard.DoModal() == static_cast<int>(ID_WIZFINISH) ? kWizardFinish : kWizardCancel;
        if (outcome.result == kWizardFinish) {
            outcome.destination = wizard.GetDestinationFolder();
            const CDirRefTable& entries = wizard.GetAcquiredEntries();
            for (std::int32_t i = 0; i < entries.GetCount(); ++i)
                outcome.imported.Add(entries.GetAtOrNull(i));
        }
        return outcome;
    }
    // The wizard is the application's: the album file goes as the request's one entry.
    int RunBurnWizard(CBrowser* frame, const DirEntryRefCountPtr& album) override
    {
        IBrowserHost* host = BrowserHost();
        if (!host || !album)
            return kWizardCancel;
        ExternalDialogRequest request;
        request.kind = ExternalDialog::DiscWizard;
        request.entries.Add(album);
        return host->RunProgramDialog(frame, request) == kToolOk ? kWizardFinish : kWizardCancel;
    }
    bool DiscWritingAvailable() override { return disc::WritingAvailable(); }
    OptionsOutcome RunOptionsDialog(CBrowser* frame, COptions* options, CDataManagerContext* context,
                                    int page) override
    {
        COptionsDlg dialog(frame, options, context, 1);
        dialog.SetBrowser(frame);
        if (page > 0)
            dialog.SetInitialPage(page);
        OptionsOutcome outcome;
        outcome.result = dialog.DoModal() == IDOK ? kDialogOk : kDialogCancel;
        outcome.changeFlags = dialog.ChangeFlags();
        outcome.columnsRequest = dialog.ColumnsChanged();
        outcome.rescanRequest = dialog.FiltersChanged();
        return outcome;
    }

    bool AskDescriptionFile(QWidget* owner, bool save, const std::string& folder, std::string* path,
                            bool* subfolders) override
    {
        if (!save) {
            // The Open dialog's own box carries the choice to import the subfolders' files too.
            const std::string filter = Text(IDS_DB_DESCRIPTION_FILTER, "*.ion|*.ion||").toStdString();
            CCheckBoxFileDialog dialog(true, "ion", nullptr, 0, filter.c_str(), owner);
            dialog.setDirectory(QString::fromStdString(folder));
            dialog.SetCheckBoxText(Text(IDS_DB_DESCRIPTIONS_SUBFOLDERS, "").toStdString());
            if (dialog.DoModal() != IDOK || dialog.GetPathName().empty())
                return false;
            *path = dialog.GetPathName();
            if (subfolders)
                *subfolders = (dialog.GetFlags() & OFN_READONLY) != 0;
            return true;
        }
        QFileDialog dialog(owner);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setNameFilter(Text(IDS_DB_DESCRIPTION_FILTER, "*.ion").section('|', 0, 0));
        dialog.setDirectory(QString::fromStdString(folder));
        dialog.setDefaultSuffix(QStringLiteral("ion"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.selectFile(QStringLiteral("descript.ion"));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return false;
        *path = dialog.selectedFiles().front().toStdString();
        if (subfolders)
            *subfolders = false;
        return true;
    }
};

} // namespace

std::shared_ptr<IBrowserDatabaseTools> MakeDesktopDatabaseTools()
{
    return std::make_shared<DesktopDatabaseTools>();
}

namespace {
DatabaseToolsMaker& DefaultToolsMaker()
{
    static DatabaseToolsMaker maker;
    return maker;
}
} // namespace

void SetDefaultDatabaseToolsForTesting(DatabaseToolsMaker maker)
{
    DefaultToolsMaker() = std::move(maker);
}

std::shared_ptr<IBrowserDatabaseTools> MakeDefaultDatabaseTools()
{
    return DefaultToolsMaker() ? DefaultToolsMaker()() : MakeDesktopDatabaseTools();
}

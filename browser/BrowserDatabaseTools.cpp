// The desktop's side of the Database menu's wizards and dialogs: the description files' file
// dialogs are the toolkit's, the Options dialog and the import wizard are the program's own;
// the maintenance wizards and the Create Disc wizard belong to parts of the program that are
// not installed yet, so they answer as the user's cancel would.

#include "browser/BrowserDatabaseTools.h"

#include "acquire/wizard/AcquireWizard.h"
#include "browser/Browser.h"
#include "browser/BrowserExternal.h"
#include "browser/BrowserHost.h"
#include "browser/BrowserResources.h"
#include "browser/BrowserTools.h"
#include "options/OptionsDlg.h"
#include "platform/disc/Disc.h"
#include "platform/resources/Resources.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>

namespace {

class CancelledJob : public IMaintenanceJob {
public:
    int Optimise(QWidget*, CDataManagerContext*) override { return 0; }
    int Convert(QWidget*, CDataManagerContext*) override { return 0; }
    int Import(QWidget*, CDataManagerContext*, int) override { return 0; }
    int Export(QWidget*, int, const std::int64_t*, int) override { return 0; }
    int Restore(QWidget*) override { return 0; }
    int BackupWizard(QWidget*, const std::string&, CDataManagerContext*, bool) override { return 1; }
    int Maintenance(CBrowser*, const std::string&, const std::string&, CDataManagerContext*) override { return 0; }
    bool RestartNeeded() override { return false; }
    bool RestartAfterOptimise() override { return false; }
    // Without the maintenance part no older catalogue is looked for and no reminder falls due.
    bool OfferConversion(QWidget*) override { return false; }
    bool BackupReminderDue() override { return false; }
    int ShowBackupReminder(QWidget*, bool* backUpNow) override
    {
        *backUpNow = false;
        return kDialogCancel;
    }
    void StampBackupReminder() override {}
};

QString Text(UINT id, const char* fallback)
{
    const char* text = FindResourceString(BrowserResources(), id);
    return QString::fromUtf8(text ? text : fallback);
}

class DesktopDatabaseTools : public IBrowserDatabaseTools {
public:
    std::unique_ptr<IMaintenanceJob> MakeMaintenanceJob(const std::string&, const std::string&) override
    {
        return std::make_unique<CancelledJob>();
    }
    void RunScanWizard(IBrowser*) override {}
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
        QFileDialog dialog(owner);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setNameFilter(Text(IDS_DB_DESCRIPTION_FILTER, "*.ion").section('|', 0, 0));
        dialog.setDirectory(QString::fromStdString(folder));
        dialog.setDefaultSuffix(QStringLiteral("ion"));
        QCheckBox* withSubfolders = nullptr;
        if (save) {
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setFileMode(QFileDialog::AnyFile);
            dialog.selectFile(QStringLiteral("descript.ion"));
        } else {
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            dialog.setFileMode(QFileDialog::ExistingFile);
            withSubfolders = new QCheckBox(Text(IDS_DB_DESCRIPTIONS_SUBFOLDERS, ""), &dialog);
            if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
                grid->addWidget(withSubfolders, grid->rowCount(), 0, 1, grid->columnCount());
        }
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return false;
        *path = dialog.selectedFiles().front().toStdString();
        if (subfolders)
            *subfolders = withSubfolders && withSubfolders->isChecked();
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

#pragma once
// The database wizard's sheet and pages (welcome, the mode's pages, summary, progress with its
// worker thread, finish) and the backup reminder's dialog.
//
// Threads: user-interface thread; the progress page's worker posts to it.

#include "maintenance/database/DBWizard.h"
#include "maintenance/database/DBWizardSteps.h"

#include <functional>
#include <memory>

class PropertySheet;

struct BackupReminderAnswer {
    bool backUpNow = false;
    bool doNotRemind = false;
};
// The reminder's dialog for the interval (0 to 6; another leaves its place in the text empty).
BackupReminderAnswer RunBackupReminderDialog(QWidget* parent, DWORD interval);

// Runs the sheet modally; above 0 when it ran to the end.
int RunDBWizardSheet(DBWizardState& state, CDBWizard::HelpCallback help);

// The catalogue the progress page's worker uses (the catalogue service's by default; tests give
// their own). The maker runs on the worker.
using DBWizardCatalogueMaker = std::function<std::unique_ptr<DBWizardCatalogue>(DBWizardState&, DBWizardPoster)>;
void SetDBWizardCatalogueMakerForTesting(DBWizardCatalogueMaker maker);
// The sheet of the state's mode, not yet shown (tests drive it).
std::unique_ptr<PropertySheet> MakeDBWizardSheet(DBWizardState& state, CDBWizard::HelpCallback help);

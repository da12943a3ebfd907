#include "maintenance/backup/BackupWizard.h"

int CBackupWizard::RunDiscBackup()
{
    return 0;
}

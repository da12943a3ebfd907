#include "catalogue/operations/MaintenanceInterface.h"

CDBMaintenanceInterface::CDBMaintenanceInterface(CDBConnectionCore* core) : core_(core)
{
}

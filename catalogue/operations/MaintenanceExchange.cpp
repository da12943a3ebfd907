// Moving whole catalogues in and out: the arguments and the connection mode checked, the work
// handed to the catalogue object or a converter, the progress stream ended, and the windows told.

#include "catalogue/operations/MaintenanceInterface.h"

#include "catalogue/operations/AssetInterface.h"
#include "catalogue/operations/DBCatalog.h"
#include "catalogue/operations/DBConnection.h"
#include "catalogue/operations/LegacyCatalogConverter.h"
#include "platform/shell/Shell.h"

#include <functional>
#include <memory>

namespace {

constexpr std::uint32_t kEveryChange = 255;

// The final message of an operation with a queue; answers the status.
int PostFinal(ProgressQueue* queue, int status)
{
    if (queue)
        queue->Post(nullptr, status == DB_STATUS_SUCCESS ? DB_SERVICE_SUCCESS : status, 100);
    return status;
}

bool Exclusive(const CDBConnectionCore& core)
{
    return core.GetConnectionMode() == DB_MODE_EXCLUSIVE;
}

bool ReadOnly(const CDBConnectionCore& core)
{
    return core.GetConnectionMode() == DB_MODE_READ_ONLY;
}

void ClearImageTypes(CDBConnectionCore& core)
{
    if (CDBAssetInterface* assets = core.GetAssetInterface())
        assets->ClearImageTypeMap();
}

void NotifyChanged(CDBConnectionCore& core, int status)
{
    if (status == DB_STATUS_SUCCESS && core.GetCatalog())
        core.GetCatalog()->FireChangeNotice(kEveryChange);
}

std::string UserFolder(shell::SpecialFolder folder)
{
    return shell::GetSpecialFolder(folder);
}

// Runs the work with a progress reporter over the queue (none without a queue); the reporter's
// closing message, without a text, is the operation's final message.
int RunReported(ProgressQueue* queue, const std::function<int(CDBProgressStepper*)>& work)
{
    std::unique_ptr<CDBProgressStepper> display = queue ? std::make_unique<CDBProgressStepper>(queue) : nullptr;
    const int status = work(display.get());
    if (display) {
        display->SetText("");
        display->SetStatus(status == DB_STATUS_SUCCESS ? DB_SERVICE_SUCCESS : status);
    }
    return status;
}

bool Given(const char* text)
{
    return text && *text;
}

} // namespace

int CDBMaintenanceInterface::ExportCatalog(int format, int value, int items, const char* path,
                                           const std::int64_t* ids, int count, const char* myDocuments,
                                           const char* desktop, ProgressQueue* queue)
{
    if (!path)
        return PostFinal(queue, DB_STATUS_BAD_ARGUMENT);
    if (!Exclusive(*core_))
        return PostFinal(queue, DB_STATUS_NEEDS_EXCLUSIVE);
    if (format != 0 && format != 1)
        return PostFinal(queue, DB_STATUS_BAD_ARGUMENT);
    Int64IdList list;
    for (int i = 0; ids && i < count; ++i)
        list.Add(ids[i]);
    CDBCatalog* catalog = core_->GetCatalog();
    return RunReported(queue, [&](CDBProgressStepper* display) {
        return format == 1 ? catalog->ExportCatalogToFolder(value, path, &list, list.Count() > 0 ? 1 : 0, myDocuments,
                                                            desktop, display)
                           : catalog->ExportCatalogToXml(value, items, path, &list, myDocuments, desktop, display);
    });
}

int CDBMaintenanceInterface::ImportCatalog(int format, const char* source, int options, int rootValue,
                                           int stepOffset, ProgressQueue* queue)
{
    if (ReadOnly(*core_))
        return PostFinal(queue, DB_STATUS_READ_ONLY);
    if (!source || (format != 0 && format != 1))
        return PostFinal(queue, DB_STATUS_BAD_ARGUMENT);
    const std::string documents = UserFolder(shell::SpecialFolder::Documents);
    const std::string desktop = UserFolder(shell::SpecialFolder::Desktop);
    CDBCatalog* catalog = core_->GetCatalog();
    const int status = RunReported(queue, [&](CDBProgressStepper* display) {
        return format == 0 ? catalog->ImportCatalogFromXml(source, options, rootValue, documents.c_str(),
                                                           desktop.c_str(), display)
                           : catalog->MergeCatalog(source, options, stepOffset, display, 0, documents.c_str(),
                                                   desktop.c_str());
    });
    ClearImageTypes(*core_);
    NotifyChanged(*core_, status);
    return status;
}

int CDBMaintenanceInterface::ImportCatalogFromConnection(CDBConnection* other, int options, ProgressQueue* queue)
{
    if (!other)
        return PostFinal(queue, DB_STATUS_BAD_ARGUMENT);
    if (ReadOnly(*core_))
        return PostFinal(queue, DB_STATUS_READ_ONLY);
    CDBCatalog* source = other->GetCore().GetCatalog();
    if (!source || &other->GetCore() == core_)
        return PostFinal(queue, DB_STATUS_BAD_ARGUMENT);
    const std::string documents = UserFolder(shell::SpecialFolder::Documents);
    const std::string desktop = UserFolder(shell::SpecialFolder::Desktop);
    const int status = RunReported(queue, [&](CDBProgressStepper* display) {
        return core_->GetCatalog()->MergeCatalogFrom(*source, options, 0, display, documents.c_str(), desktop.c_str());
    });
    ClearImageTypes(*core_);
    NotifyChanged(*core_, status);
    return status;
}

int CDBMaintenanceInterface::ImportCatalogFromCD(const char* folder, int options, int stepOffset, ProgressQueue* queue)
{
    if (options == 0 || !folder)
        return PostFinal(queue, DB_STATUS_BAD_ARGUMENT);
    if (ReadOnly(*core_))
        return PostFinal(queue, DB_STATUS_READ_ONLY);
    const std::string documents = UserFolder(shell::SpecialFolder::Documents);
    const std::string desktop = UserFolder(shell::SpecialFolder::Desktop);
    const int status = RunReported(queue, [&](CDBProgressStepper* display) {
        return core_->GetCatalog()->MergeCatalog(folder, options, stepOffset, display, 1, documents.c_str(),
                                                 desktop.c_str());
    });
    NotifyChanged(*core_, status);
    return status;
}

int CDBMaintenanceInterface::ConvertDatabase(int kind, const char* sourcePath, const char* secondPath,
                                             const char* third, std::vector<std::string>* messages,
                                             ProgressQueue* queue, int force, const CDBCatalogInfoRec* info)
{
    const bool missing = !Given(sourcePath) || (kind == 2 && !Given(secondPath)) || (kind == 3 && !Given(third));
    int status = DB_STATUS_SUCCESS;
    if (missing)
        status = DB_STATUS_BAD_ARGUMENT;
    else if (!Exclusive(*core_))
        status = DB_STATUS_NEEDS_EXCLUSIVE;
    else if (kind == 3 && !force && CDBCatalog::IsDiscCatalog(sourcePath))
        status = DB_STATUS_DISC_CATALOGUE;
    else if (kind < 1 || kind > 3)
        status = DB_STATUS_NO_CATALOGUE;
    if (status != DB_STATUS_SUCCESS) {
        ClearImageTypes(*core_);
        return PostFinal(queue, status);
    }
    // With a queue the converter reports there; its messages go into a list of our own, which
    // is ours to free. The caller's list stays the caller's whatever the outcome.
    std::vector<std::string> ownMessages;
    LegacyConverterArguments arguments;
    arguments.connection = core_;
    arguments.kind = kind;
    arguments.sourcePath = sourcePath;
    arguments.secondPath = secondPath;
    arguments.third = third;
    arguments.info = info;
    arguments.messages = queue ? &ownMessages : messages;
    arguments.queue = queue;
    std::unique_ptr<LegacyCatalogConverter> converter = MakeLegacyConverter(arguments);
    if (!converter) {
        ClearImageTypes(*core_);
        return PostFinal(queue, DB_STATUS_NOT_SUPPORTED);
    }
    status = converter->Run();
    converter.reset();
    ClearImageTypes(*core_);
    NotifyChanged(*core_, status);
    return status;
}

int CDBMaintenanceInterface::ConvertAmbryx(const char* discId, const char* discName, int value, const char* source,
                                           const char* second, ProgressQueue* queue)
{
    if (!Given(discId) || !Given(discName) || !Given(source) || !Given(second))
        return PostFinal(queue, DB_STATUS_BAD_ARGUMENT);
    if (!Exclusive(*core_))
        return PostFinal(queue, DB_STATUS_NEEDS_EXCLUSIVE);
    LegacyConverterArguments arguments;
    arguments.connection = core_;
    arguments.kind = 1;
    arguments.sourcePath = source;
    arguments.secondPath = second;
    arguments.queue = queue;
    std::unique_ptr<LegacyCatalogConverter> converter = MakeLegacyConverter(arguments);
    if (!converter)
        return PostFinal(queue, DB_STATUS_NOT_SUPPORTED);
    const int status = converter->RunDisc(discId, discName, value);
    NotifyChanged(*core_, status);
    return status;
}

// The exports of CX_Packer, the command plug-in that packs the selected files and folders into
// a new or an existing archive through the archive managers it loads with its own plug-in
// manager (started with the host's identity, archive managers only).

#include "plugins/CX_Packer/module/PackerDialogs.h"
#include "plugins/decoders/skeleton/DecoderModule.h"
#include "plugins/host/PlugInManager.h"

#include <QMessageBox>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

namespace {

PlugInInfoRecord g_info;
CxpCommandRecord g_command;
bool g_initialised = false;
std::string g_company;
std::string g_product;
DWORD g_hostFlag = 0;
std::unique_ptr<PlugInManager> g_manager;
std::mutex g_managerLock;

void CopyText(char* to, std::size_t size, const char* text)
{
    std::snprintf(to, size, "%s", text);
}

// The text of a fixed-size field that need not end within it.
std::string FieldText(const char* field, std::size_t size)
{
    return std::string(field, strnlen(field, size));
}

PlugInManager* Manager()
{
    std::lock_guard<std::mutex> guard(g_managerLock);
    if (!g_manager) {
        g_manager = std::make_unique<PlugInManager>();
        PlugInHostRecord host;
        host.companyName = g_company.c_str();
        host.productName = g_product.c_str();
        host.flag = g_hostFlag;
        host.quiet = 1;
        if (!g_manager->Init(host)) {
            g_manager.reset();
            return nullptr;
        }
        g_manager->ScanFolders(LVX_FAMILY_ARCHIVE);
        g_manager->DestroyWindow();
    }
    return g_manager.get();
}

} // namespace

LVX_PLUGIN_EXPORT int32_t CXP_Init(const PlugInInitRecord* init)
{
    if (!RunHandshake(init))
        return -1;
    g_company = FieldText(init->companyName, sizeof init->companyName);
    g_product = FieldText(init->productName, sizeof init->productName);
    g_hostFlag = init->flags & 1;
    std::memset(&g_info, 0, sizeof g_info);
    g_info.version = LVX_PLUGIN_INTERFACE_VERSION;
    CopyText(g_info.description, sizeof g_info.description, packer::Text(4));
    g_info.formatCount = 1;
    g_info.formats = &g_command;
    std::memset(&g_command, 0, sizeof g_command);
    g_command.flags = 7;
    CopyText(g_command.name, sizeof g_command.name, packer::Text(1));
    CopyText(g_command.menuText, sizeof g_command.menuText, packer::Text(2));
    CopyText(g_command.description, sizeof g_command.description, packer::Text(3));
    CopyText(g_command.category, sizeof g_command.category, packer::Text(23));
    g_command.placement = 18;
    g_initialised = true;
    return 0;
}

LVX_PLUGIN_EXPORT int32_t CXP_Free(void)
{
    std::lock_guard<std::mutex> guard(g_managerLock);
    g_manager.reset();
    return 0;
}

LVX_PLUGIN_EXPORT int32_t CXP_GetPlugInInfo(const PlugInInfoRecord** info)
{
    if (!g_initialised || !info)
        return -1;
    *info = &g_info;
    return 0;
}

LVX_PLUGIN_EXPORT int32_t CXP_ShowPlugInDialog(LvxWindow parent)
{
    QMessageBox::about(static_cast<QWidget*>(parent), QString::fromUtf8("關於CX_Packer"),
                       QString::fromUtf8("壓縮外掛程式:\n壓縮檔案指令外掛程式\n版本 1.0.0.0100"));
    return 0;
}

LVX_PLUGIN_EXPORT int32_t CXP_Help(LvxWindow parent, int32_t, int32_t)
{
    OpenHelpTopic(parent, 1002);
    return 0;
}

LVX_PLUGIN_EXPORT int32_t CXP_InvokeCommand(const CxInvokeContext* context, int32_t* result)
{
    if (!g_initialised || !context || context->magic != LVX_CX_INVOKE_MAGIC)
        return -1;
    try {
        auto* parent = static_cast<QWidget*>(context->owner);
        PlugInManager* manager = Manager();
        std::vector<packer::ArchiveType> types = manager ? packer::ListArchiveTypes(*manager)
                                                         : std::vector<packer::ArchiveType>{};
        if (types.empty()) {
            QMessageBox::warning(parent, QString::fromUtf8(packer::Text(14)), QString::fromUtf8(packer::Text(18)));
            return 0;
        }
        std::vector<packer::Selected> selection;
        for (int32_t i = 0; i < context->fileCount && context->files; ++i)
            if (context->files[i].path)
                selection.push_back({context->files[i].path,
                                     (context->files[i].flags & (LVX_CX_ENTRY_FOLDER | LVX_CX_ENTRY_ROOT)) != 0});
        const std::string key = "Software\\" + g_company + "\\" + g_product + "\\CX_PackerCreate";
        packer::CreateArchiveDialog dialog(parent, std::move(selection), std::move(types), key, result);
        dialog.exec();
        return 0;
    } catch (...) {
        return -1;
    }
}

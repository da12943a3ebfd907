// The HighMAT layout, written by the module loaded by name.

#include "discs/content/HighMatBuilder.h"

#include "discs/burner/DiscNode.h"
#include "discs/content/MpvBuilder.h"
#include "discs/content/highmat/HighMatWrapper.h"
#include "platform/modules/Module.h"

std::string HighMatModulePath()
{
    return modules::ProgramFolder() + "/HighMAT.so";
}

CHighMATBuilder::CHighMATBuilder()
{
    folder_ = MakePrivateWorkFolder("HIGHMAT", &privateFolder_);
}

int CHighMATBuilder::AddFile(DiscNode* node, const std::string& discPath)
{
    files_.push_back({node, discPath});
    return 1;
}

void CHighMATBuilder::Build()
{
    Build(HighMatModulePath());
}

void CHighMATBuilder::Build(const std::string& modulePath)
{
    if (folder_.empty())
        return;
    modules::ModuleHandle module = modules::LoadModule(modulePath);
    if (!module)
        return;
    auto get = reinterpret_cast<GetHighMATWrapperProc>(modules::FindExport(module, "GetHighMATWrapper"));
    auto free = reinterpret_cast<FreeHighMATWrapperProc>(modules::FindExport(module, "FreeHighMATWrapper"));
    if (!get || !free) {
        modules::FreeModule(module);
        return;
    }
    if (HighMATWrapper* wrapper = get()) {
        for (const CHighMATFile& file : files_) {
            const std::string source = file.node && file.node->sourceEntry ? file.node->sourceEntry->GetPath()
                                       : file.node                         ? file.node->source
                                                                           : "";
            wrapper->AddFile(source.c_str(), ("\\" + file.discPath).c_str());
        }
        // The module writes into HIGHMAT under the folder it is given: the private folder.
        wrapper->Generate(privateFolder_.c_str());
        free(wrapper);
    }
    modules::FreeModule(module);
}

#pragma once
// What the metadata model's tests share: installed formats given as plain lists, and a
// data-manager context over an in-memory catalogue whose metadata manager uses them.

#include "datamanager/DataManagerContext.h"
#include "datamanager/metadata/FileTypeRegistration.h"
#include "datamanager/metadata/MetadataManager.h"
#include "datamanager/testing/InMemoryCatalogue.h"

#include <string>
#include <vector>

namespace dmtest {

using DataManager::MetadataPlugIns;
using DataManager::PlugInFormat;
using DataManager::PlugInFormats;

// The format code of up to four characters in memory order.
inline DWORD Code(const char* text)
{
    DWORD code = 0;
    for (int i = 0; i < 4 && text[i]; ++i)
        code |= static_cast<DWORD>(static_cast<unsigned char>(text[i])) << (8 * i);
    return code;
}

// Extensions given as "JPG,JPEG" become the plug-in's NUL-separated list.
inline PlugInFormat Format(const char* code, const std::string& name, const std::string& extensions)
{
    PlugInFormat format;
    format.code = Code(code);
    format.name = name;
    for (char c : extensions)
        format.extensions.push_back(c == ',' ? '\0' : c);
    format.extensions.push_back('\0');
    return format;
}

class StubPlugIns : public MetadataPlugIns {
public:
    std::vector<PlugInFormats> decoders;
    std::vector<PlugInFormats> archives;

    std::vector<PlugInFormats> GetDecoders() override { return decoders; }
    std::vector<PlugInFormats> GetArchiveManagers() override { return archives; }
    std::string FindDecoderFileByFormat(DWORD code) override
    {
        for (const PlugInFormats& decoder : decoders)
            for (const PlugInFormat& format : decoder.formats)
                if (decoder.enabled && format.code == code)
                    return decoder.fileName;
        return {};
    }
};

// The catalogue's metadata groups 1-17 are field-set definitions 101-117.
inline void AddGroups(InMemoryCatalogue& catalogue)
{
    for (int group = 1; group <= 17; ++group)
        catalogue.SetGroup(group, 100 + group);
}

class MetadataContext {
public:
    MetadataContext() { context.SetMetadataPlugIns(&plugIns); }
    ~MetadataContext() { context.Shutdown(); }
    DataManager::CMetadataManager& Manager() { return *context.GetMetadataManager(); }

    InMemoryCatalogue catalogue;
    StubPlugIns plugIns;
    DataManager::CDataManagerContext context{"/catalogues/Main", "", &catalogue};
};

} // namespace dmtest

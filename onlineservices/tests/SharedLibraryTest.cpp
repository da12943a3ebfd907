// The delivered library shows its exported classes and nothing of what it is built from.

#include "platform/modules/ModuleNotes.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

TEST(QORVeltora50, ExportsItsClassesOnly)
{
    void* library = dlopen(LUMVEX_VELTORA_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    const char* const exported[] = {
        "_ZN8CVeltora8SetErrorE11typVTResulti",            // CVeltora::SetError
        "_ZN12CVeltoraBase24HandleVeltoraErrorSimpleEPKc", // CVeltoraBase::HandleVeltoraErrorSimple
        "_ZN12CAppInfoBase15DecodeProfileIDERNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE",
        "_ZTV12CVeltoraBase", // its virtual table
        "_ZTI8IAppInfo",
    };
    for (const char* name : exported)
        EXPECT_NE(dlsym(library, name), nullptr) << name;
    const char* const hidden[] = {
        "_ZN6RegKey5CloseEv",                             // RegKey::Close
        "_ZN15XmlParseContext8ReadTextEv",                // XmlParseContext::ReadText
        "_ZN7veltora16ProductInventoryC1Ev",              // veltora::ProductInventory::ProductInventory
        "RegOpenKeyEx",
    };
    for (const char* name : hidden)
        EXPECT_EQ(dlsym(library, name), nullptr) << name;
    dlclose(library);
}

TEST(QORVeltora50, CarriesTheSuitesVersion)
{
    std::string note;
    EXPECT_EQ(modules::ReadModuleNote(LUMVEX_VELTORA_LIBRARY, modules::kVersionNoteSection, modules::kNoteOwner,
                                      modules::kVersionNoteType, &note),
              modules::NoteResult::Found);
}

} // namespace

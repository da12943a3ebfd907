#pragma once
// A private data folder, clean product and inventory keys in both hives, a product
// information whose answers a case sets, and the message boxes the library shows.

#include "onlineservices/Veltora.h"

#include "core/RegKey.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/TempDir.h"

#include <QMessageBox>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace veltoratest {

class TestAppInfo : public CAppInfoBase {
public:
    using CAppInfoBase::CAppInfoBase;
    typAIResult GetLanguage(std::string& text) override
    {
        if (!language)
            return 1;
        text = *language;
        return 0;
    }
    typAIResult GetLastErrorDesc(std::string& text) override
    {
        text = errorDesc;
        return 0;
    }
    int GetLastErrorCode() override { return 0; }

    std::optional<std::string> language;
    std::string errorDesc = "the product's own account";
};

struct Box {
    std::string text;
    std::string caption;
};

class VeltoraFixture : public ::testing::Test {
protected:
    static constexpr char kProductKey[] = "Software\\Qor Systems\\Lumvex";

    void SetUp() override
    {
        uitest::TestApplication();
        ClearKeys();
        SetMessageBoxHook([this](QMessageBox& box) {
            boxes.push_back({box.text().toStdString(), box.windowTitle().toStdString()});
            return IDOK;
        });
    }
    void TearDown() override
    {
        SetMessageBoxHook(nullptr);
        ClearKeys();
    }
    static void ClearKeys()
    {
        for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
            DeleteRegistryKeyTree(root, "Software\\Qor Systems");
            DeleteRegistryKeyTree(root, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Lumvex.exe");
        }
    }

    testsupport::TempDir dir{"veltora"};
    std::string dataFolder = dir.path();
    TestAppInfo info;
    std::vector<Box> boxes;
};

} // namespace veltoratest

#pragma once
// Shared by the engine's tests: a private folder, an engine instance, and small helpers to make
// tables and read whole files.

#include "platform/xbase/XBase.h"

#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

class XBaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(code4init(&cb), r4success);
        cb.safety = 0;
    }
    void TearDown() override { EXPECT_EQ(code4initUndo(&cb), r4success); }

    std::string Path(const std::string& name) const { return dir.file(name); }

    DATA4* Create(const std::string& name, const FIELD4INFO* fields)
    {
        DATA4* d = d4create(&cb, Path(name).c_str(), fields);
        EXPECT_NE(d, nullptr) << "create " << name << ": " << cb.errorCode;
        return d;
    }

    DATA4* Open(const std::string& name)
    {
        DATA4* d = d4open(&cb, Path(name).c_str());
        EXPECT_NE(d, nullptr) << "open " << name << ": " << cb.errorCode;
        return d;
    }

    static std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    static void WriteFile(const std::string& path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }

    testsupport::TempDir dir{"lumvex-xbase"};
    CODE4 cb;
};

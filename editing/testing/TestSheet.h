#pragma once
// A category sheet for tests: test pages named "頁面 0", "頁面 1", ... each supporting the
// pixel formats given, held as members and added when they support the picture's format, as
// category sheets do.

#include "editing/pages/TabFilterSheet.h"
#include "editing/testing/TestPage.h"

#include <memory>
#include <string>
#include <vector>

class TestSheet : public CTabFilterSheet {
public:
    TestSheet(const char* name, int pixelFormat, const std::vector<std::vector<int>>& formats) : CTabFilterSheet(name)
    {
        for (std::size_t i = 0; i < formats.size(); ++i) {
            pages.push_back(std::make_unique<TestPage>("頁面 " + std::to_string(i), formats[i]));
            if (pages.back()->SupportsPixelFormat(pixelFormat))
                AddPage(pages.back().get());
        }
    }

    ~TestSheet() override
    {
        if (destroyed)
            ++*destroyed;
    }

    std::vector<std::unique_ptr<TestPage>> pages;
    // Counted up when the sheet is deleted.
    int* destroyed = nullptr;
};

#pragma once
// What the tests of the adjustment and effect pages share: pictures, a page opened on a
// recording host, a document written or loaded, a render, and the built-in presets a page adds.

#include "editing/manager/CommandDocument.h"
#include "editing/pages/TabFilterPage.h"
#include "editing/testing/RecordingFilterCB.h"
#include "platform/ui/TestHarness.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace pagetest {

struct FreeDib {
    void operator()(Dib* dib) const { DeleteDib(dib); }
};
using Picture = std::unique_ptr<Dib, FreeDib>;

// A picture with some structure in every channel.
inline Picture Patterned(int bits = 24, int width = 40, int height = 30)
{
    Picture picture(NewDib(width, height, static_cast<WORD>(bits)));
    const std::size_t rowBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(bits / 8);
    for (int y = 0; y < height; ++y) {
        BYTE* row = picture->Row(y);
        for (std::size_t i = 0; i < rowBytes; ++i)
            row[i] = static_cast<BYTE>(((i / 3 + static_cast<std::size_t>(y)) % 7 < 3 ? 40 : 210) + (i * 13 + y) % 30);
    }
    return picture;
}

// An 8-bit grey picture (with its grey colour table) with the same structure.
inline Picture Grey(int width = 40, int height = 30)
{
    RGBQUAD table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
    Picture picture(NewDib(width, height, 8, 256, table));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture->Row(y)[x] = static_cast<BYTE>((x + y) % 7 < 3 ? 30 + x : 220 - y);
    return picture;
}

inline bool Same(const Dib& a, const Dib& b)
{
    return a.GetImageSize() == b.GetImageSize() && a.header->biBitCount == b.header->biBitCount &&
           std::memcmp(a.bits, b.bits, a.GetImageSize()) == 0;
}

inline std::string Written(CTabFilterPage& page)
{
    std::string text;
    page.WriteSettingsDocument(&text);
    return text;
}

inline void Load(CTabFilterPage& page, const std::string& document)
{
    FilterSettings settings;
    settings.SetData(static_cast<int>(document.size() + 1), document.c_str());
    page.LoadSettings(&settings);
}

// The int parameter of a written document; -99999 when it is missing.
inline int Parameter(const std::string& text, const char* id)
{
    CommandDocument document;
    FilterSettings settings;
    settings.SetData(static_cast<int>(text.size() + 1), text.c_str());
    int value = -99999;
    if (!document.ReadSettings(settings) || !document.GetIntParameter(id, &value))
        return -99999;
    return value;
}

inline std::string Document(const char* command, const std::vector<std::pair<const char*, int>>& values)
{
    CommandDocument document;
    document.CreateCommandDocument(command);
    for (const auto& [id, value] : values)
        document.SetIntParameter(id, value);
    std::string text;
    document.Write(text);
    return text;
}

inline Picture Render(CTabFilterPage& page, const Dib& source, int numerator = 1, int denominator = 1,
                      const RECT* area = nullptr)
{
    Dib* result = nullptr;
    if (!page.RenderFilter(const_cast<Dib*>(&source), &result, area, numerator, denominator, nullptr, nullptr, nullptr))
        return nullptr;
    return Picture(result);
}

// The built-in presets in the order the page adds them.
class PresetList : public IDefaultConfigListSet {
public:
    void AddPreset(const char* name, int size, const void* document) override
    {
        names.emplace_back(name);
        documents.emplace_back(static_cast<const char*>(document), static_cast<std::size_t>(size > 0 ? size - 1 : 0));
    }
    const std::string& Named(const std::string& name) const
    {
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == name)
                return documents[i];
        static const std::string none;
        ADD_FAILURE() << "no preset " << name;
        return none;
    }
    std::vector<std::string> names;
    std::vector<std::string> documents;
};

inline PresetList Presets(CTabFilterPage& page)
{
    PresetList list;
    page.AddDefaultPresets(&list);
    return list;
}

inline std::string Name(CTabFilterPage& page, int purpose)
{
    char buffer[CTabFilterPage::kFilterNameSize] = {};
    page.GetFilterName(buffer, purpose);
    return buffer;
}

// A page opened as its sheet opens it: page information, then the window.
class PageTest : public ::testing::Test {
protected:
    void Open(CTabFilterPage& page)
    {
        FilterInfo info{};
        page.GetPageInfo(&info, &host);
        ASSERT_TRUE(page.CreatePage(&parent));
    }

    bool application_ = (uitest::TestApplication(), true);
    QWidget parent;
    RecordingFilterCB host;
};

} // namespace pagetest

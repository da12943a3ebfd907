// A page type for the engine's tests: the base page with two styles, "Letter" (8.5 x 11 in)
// and "A4" (210 x 297 mm).
#include "printlayout/engine/Page.h"

#include <cstring>

namespace {

struct Style {
    const char* name;
    double width;
    double height;
    int unit;
};

constexpr Style kStyles[] = {{"Letter", 8.5, 11.0, 1}, {"A4", 210.0, 297.0, 2}};
constexpr int kStyleCount = 2;

class CTestPage : public CPage {
public:
    CTestPage() { SetCurrentStyle(0); }

    int GetNumStyles() const override { return kStyleCount; }

    int GetStyleNameAt(int index, char* buffer, int size) const override
    {
        if (index < 0 || index >= kStyleCount || !buffer || size <= 0)
            return 0;
        std::strncpy(buffer, kStyles[index].name, static_cast<std::size_t>(size) - 1);
        buffer[size - 1] = '\0';
        return 1;
    }

    int SetCurrentStyle(int index) override
    {
        if (!CPage::SetCurrentStyle(index))
            return 0;
        SetPageDim(CPageDim(kStyles[index].width, kStyles[index].height, kStyles[index].unit));
        return 1;
    }
};

} // namespace

extern "C" __attribute__((visibility("default"))) CPage* NewPage()
{
    return new CTestPage;
}

extern "C" __attribute__((visibility("default"))) void DeletePage(CPage* page)
{
    delete page;
}

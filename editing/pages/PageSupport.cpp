#include "editing/pages/PageSupport.h"

#include "editing/manager/CommandDocument.h"
#include "imaging/Convert.h"
#include "platform/base/Random.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

namespace pagesupport {

void Parse(CommandDocument& document, FilterSettings* settings)
{
    if (settings)
        document.ReadSettings(*settings);
}

int ReadInt(CommandDocument& document, const char* id)
{
    int value = 0;
    document.GetIntParameter(id, &value);
    return value;
}

void ReadIntInto(CommandDocument& document, const char* id, int& value)
{
    document.GetIntParameter(id, &value);
}

void AddPresetDocument(IDefaultConfigListSet* list, const std::string& name, const std::string& document)
{
    if (list)
        list->AddPreset(name.c_str(), static_cast<int>(document.size() + 1), document.c_str());
}

void AskForPreview(IFilterCB* host)
{
    if (host)
        host->RequestPreview(FALSE);
}

int DrawTickSeed()
{
    const auto ticks =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
    CrtRandom generator(static_cast<UINT>(ticks.count()));
    return generator.rand() * 999 / CrtRandom::kRandMax;
}

int ClampedInt(double value, int low, int high)
{
    if (std::isnan(value))
        value = 0;
    return static_cast<int>(std::clamp(value, static_cast<double>(low), static_cast<double>(high)));
}

BOOL TakeResult(Dib* made, Dib** result)
{
    if (!made || !result)
        return FALSE;
    *result = made;
    return TRUE;
}

namespace {

struct FreeDib {
    void operator()(Dib* dib) const { DeleteDib(dib); }
};
using Held = std::unique_ptr<Dib, FreeDib>;

} // namespace

Dib* RenderThrough24(const Dib* source, const std::function<Dib*(const Dib*)>& render)
{
    if (!source || !source->header)
        return nullptr;
    if (source->GetPixelFormat() != PF_GREY8)
        return render(source);
    Held colour(ConvertDibToFormat(const_cast<Dib*>(source), PF_RGB24, nullptr, nullptr, nullptr, 0));
    if (!colour || colour.get() == source)
        return nullptr;
    Held made(render(colour.get()));
    if (!made)
        return nullptr;
    Dib* grey = ConvertDibToFormat(made.get(), PF_GREY8, nullptr, nullptr, nullptr, 0);
    if (grey == made.get())
        return made.release();
    return grey;
}

} // namespace pagesupport

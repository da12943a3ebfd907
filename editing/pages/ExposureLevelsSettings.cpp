#include "editing/pages/ExposureLevelsSettings.h"

#include "editing/manager/CommandDocument.h"
#include "imaging/Color.h"
#include "imaging/Operations.h"

#include <algorithm>
#include <cmath>

namespace {

// Document names per channel index (0 red, 1 blue, 2 green, 3 luminance), in the stored order.
struct ChannelNames {
    int channel;
    const char* black;
    const char* gamma;
    const char* white;
};
constexpr ChannelNames kNames[] = {
    {3, "LuminanceBlack", "LuminanceGamma", "LuminanceWhite"},
    {0, "RedBlack", "RedGamma", "RedWhite"},
    {2, "GreenBlack", "GreenGamma", "GreenWhite"},
    {1, "BlueBlack", "BlueGamma", "BlueWhite"},
};

int Deep(int level)
{
    return static_cast<int>(level * 257 + 0.5);
}

} // namespace

std::string ExposureLevelsSettings::Document(int warning) const
{
    CommandDocument document;
    document.CreateCommandDocument("ExposureLevels");
    document.SetIntParameter("Luminance", luminanceMode ? 1 : 0);
    for (const ChannelNames& n : kNames) {
        document.SetIntParameter(n.black, black[n.channel]);
        document.SetFloatParameter(n.gamma, gamma[n.channel]);
        document.SetIntParameter(n.white, white[n.channel]);
    }
    document.SetIntParameter("Warning", warning);
    std::string text;
    document.Write(text);
    return text;
}

void ExposureLevelsSettings::Read(CommandDocument& document)
{
    Reset();
    int mode = 1;
    document.GetIntParameter("Luminance", &mode);
    luminanceMode = mode != 0;
    for (const ChannelNames& n : kNames) {
        document.GetIntParameter(n.black, &black[n.channel]);
        document.GetFloatParameter(n.gamma, &gamma[n.channel]);
        document.GetIntParameter(n.white, &white[n.channel]);
        ClampChannel(n.channel);
    }
}

void ExposureLevelsSettings::ClampChannel(int c)
{
    white[c] = std::clamp(white[c], 2, 255);
    black[c] = std::clamp(black[c], 0, white[c] - 2);
    gamma[c] = std::isfinite(gamma[c]) ? std::clamp(gamma[c], 0.1, 10.0) : 1.0;
}

bool ExposureLevelsSettings::IsModified() const
{
    const auto changed = [this](int c) { return black[c] != 0 || white[c] != 255 || gamma[c] != 1.0; };
    if (luminanceMode)
        return changed(kLuminance);
    return changed(0) || changed(1) || changed(2);
}

Dib* ExposureLevelsSettings::Render(const Dib* source, bool overlay, ProgressCallback progress, void* context) const
{
    if (!source || !source->header)
        return nullptr;
    const bool deep = source->GetPixelFormat() == PF_RGB48;
    const auto level = [deep](int v) { return deep ? Deep(v) : v; };
    if (luminanceMode) {
        ToneMapParams params;
        params.black = level(black[kLuminance]);
        params.white = level(white[kLuminance]);
        params.gamma = gamma[kLuminance];
        return ApplyToneMapDib(source, params, overlay, progress, context);
    }
    const auto channel = [&](int c) { return ChannelLevels{level(black[c]), level(white[c]), gamma[c]}; };
    return ApplyChannelLevelsDib(source, channel(0), channel(2), channel(1), overlay, progress, context);
}

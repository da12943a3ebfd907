#include "editing/pages/CurvesSettings.h"

#include "editing/manager/CommandDocument.h"

#include <string>

namespace {

// The stored order: blue, red, green, master.
struct CurveNames {
    int channel;
    const char* count;
    const char* prefix;
};
constexpr CurveNames kCurves[] = {
    {1, "NumBlueNodes", "Blue"},
    {0, "NumRedNodes", "Red"},
    {2, "NumGreenNodes", "Green"},
    {3, "NumRGBNodes", "RGB"},
};

std::string NodeId(const char* prefix, char axis, std::size_t i)
{
    return std::string(prefix) + "Nodes" + axis + std::to_string(i);
}

bool ReadPoints(CommandDocument& document, const CurveNames& names, CurvesSettings::Points* out)
{
    int count = 0;
    document.GetIntParameter(names.count, &count);
    if (count < 2 || count > CurvesSettings::kMaxPoints)
        return false;
    CurvesSettings::Points points(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < points.size(); ++i) {
        document.GetIntParameter(NodeId(names.prefix, 'X', i).c_str(), &points[i].first);
        document.GetIntParameter(NodeId(names.prefix, 'Y', i).c_str(), &points[i].second);
        if (i > 0 && points[i].first <= points[i - 1].first)
            return false;
    }
    *out = std::move(points);
    return true;
}

} // namespace

const CurvesSettings::Points& CurvesSettings::Identity()
{
    static const Points identity = {{0, 197}, {191, 0}};
    return identity;
}

std::string CurvesSettings::Document(int warning) const
{
    CommandDocument document;
    document.CreateCommandDocument("Curves");
    for (const CurveNames& c : kCurves)
        document.SetIntParameter(c.count, static_cast<int>(points[c.channel].size()));
    document.SetIntParameter("CurrentChannel", currentChannel);
    document.SetIntParameter("CurrentSelection", currentSelection);
    document.SetIntParameter("ShowHistogram", showHistogram);
    for (const CurveNames& c : kCurves)
        for (std::size_t i = 0; i < points[c.channel].size(); ++i) {
            document.SetIntParameter(NodeId(c.prefix, 'X', i).c_str(), points[c.channel][i].first);
            document.SetIntParameter(NodeId(c.prefix, 'Y', i).c_str(), points[c.channel][i].second);
        }
    document.SetIntParameter("Warning", warning);
    std::string text;
    document.Write(text);
    return text;
}

bool CurvesSettings::Read(CommandDocument& document)
{
    Points read[4];
    for (const CurveNames& c : kCurves)
        if (!ReadPoints(document, c, &read[c.channel]))
            return false;
    int channel = 0, selection = 0, histogram = 0;
    document.GetIntParameter("CurrentChannel", &channel);
    document.GetIntParameter("CurrentSelection", &selection);
    document.GetIntParameter("ShowHistogram", &histogram);
    for (int c = 0; c < 4; ++c)
        points[c] = std::move(read[c]);
    currentChannel = channel >= 0 && channel <= 3 ? channel : kMaster;
    currentSelection = selection >= 0 && selection <= 3 ? selection : 0;
    showHistogram = histogram == 1 ? 1 : 0;
    return true;
}

bool CurvesSettings::IsModified() const
{
    for (const Points& p : points)
        if (p != Identity())
            return true;
    return false;
}

void CurvesSettings::ResetCurves()
{
    for (Points& p : points)
        p = Identity();
}

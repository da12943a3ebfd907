#pragma once
// The values behind the curves page: four point lists (0 red, 1 blue, 2 green, 3 the master
// "RGB" curve) in the curve control's client pixels, the shown channel and list entry, the
// histogram switch, and the "Curves" command document.
//
// A stored document is taken whole or not at all: a count outside 2..256 or x values that are
// not strictly increasing would overrun the point lists or break the curve control's order, so
// such a document is refused and the present curves stay.
//
// Threads: any; one object is used by one thread at a time.

#include <string>
#include <utility>
#include <vector>

class CommandDocument;

struct CurvesSettings {
    using Points = std::vector<std::pair<int, int>>;
    static constexpr int kMaster = 3;
    static constexpr int kMaxPoints = 256;
    // The corners of the curve control at its standard size.
    static const Points& Identity();

    Points points[4] = {Identity(), Identity(), Identity(), Identity()};
    int currentChannel = kMaster;
    int currentSelection = 0;
    int showHistogram = 1;

    std::string Document(int warning) const;
    // False, with nothing changed, for a document that would break a point list.
    bool Read(CommandDocument& document);
    // False only when every curve is the identity.
    bool IsModified() const;
    void ResetCurves();
};

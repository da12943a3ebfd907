#pragma once
// What the legacy image database import makes of the file's nodes and entries before it hands
// them to the catalogue: the folder root of a volume node and the keywords of an entry. Texts
// come out as UTF-8, names fit for a catalogue path and cut to the catalogue's column widths.

#include "maintenance/exchange/ImageDB.h"
#include "maintenance/exchange/LegacyText.h"

#include <string>
#include <vector>

struct LegacyRootFields {
    std::string name, systemPath, rootType, dbRootPath, discId;
};

// The folder root of a volume node: local and removable volumes by their system path up to its
// last backslash, network shares as "\\" and the share's name, anything else unnamed and "Local";
// the catalogue root path is the root type, a backslash and the node's name.
LegacyRootFields RootFieldsFor(const CImageDBNode& node, const LegacyTextDecoder& decoder);
// The folder root of an offline disc: type "Ambryx", named by the disc.
LegacyRootFields DiscRootFields(const std::string& discId, const std::string& discName);

// An entry's keyword string split at blanks, tabs and line ends; ";" and "," become "_" and
// trailing "_" go. Each keyword once, in the order of first appearance.
std::vector<std::string> SplitLegacyKeywords(const std::string& utf8);

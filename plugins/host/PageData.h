#pragma once
// Metadata and EmbeddedDataList: the host's own copies of the chains a decoder hands out for a
// page. Each constructor copies every item (and its bytes), so the chain can go back to the
// decoder through its free call at once.
//
// Threads: plain values; one thread at a time.

#include "plugins/interface/LumvexPlugIn.h"

#include <cstdint>
#include <string>
#include <vector>

// An item as the decoder gave it: its TIFF type (1-12, 0 unknown) and count of elements say how
// to read the bytes, which are little-endian.
struct MetadataItem {
    std::uint32_t tag = 0;
    std::uint16_t type = 0;
    std::uint32_t count = 0;
    std::vector<std::uint8_t> value;
};

class Metadata {
public:
    explicit Metadata(const IdpMetadataItem* list);
    virtual ~Metadata() = default;

    int GetCount() const { return static_cast<int>(items_.size()); }
    // Null outside 0 .. count - 1.
    const MetadataItem* GetItem(int index) const;

private:
    std::vector<MetadataItem> items_;
};

struct EmbeddedDataItem {
    std::uint32_t kind = 0;
    std::string name;
    std::vector<std::uint8_t> data;
};

class EmbeddedDataList {
public:
    explicit EmbeddedDataList(const IdpEmbeddedDataItem* list);
    virtual ~EmbeddedDataList() = default;

    int GetCount() const { return static_cast<int>(items_.size()); }
    const EmbeddedDataItem* GetItem(int index) const;

private:
    std::vector<EmbeddedDataItem> items_;
};

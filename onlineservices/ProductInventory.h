#pragma once
// The maker's products installed on the machine and its plug-ins, as the product-information
// upload reports them: the shared inventory "Software\Qor Systems\Inventory" (machine hive,
// else user hive; one key per product, below it one per version) and the plug-in versions
// under "Software\Qor Systems\Plugins" (user hive). An updater writes a whole new inventory
// under "... Inventory TEMP" and marks it "Done" = "1"; reading completes such an update, or
// drops one that was never finished.
//
// Threads: one thread at a time.

#include <string>
#include <vector>

class RegKey;

namespace veltora {

struct InventoryEntry {
    std::string name;
    int type = 0; // 1: a plug-in
    std::string version;
    std::string regRoot; // the product's own key; empty for plug-ins
};

class ProductInventory {
public:
    // Reads the inventory, then the plug-ins.
    ProductInventory();

    // Takes the place of an entry of the same product (same name, same major and minor
    // version), else goes to the end.
    void Add(const InventoryEntry& entry);
    // Appends every entry, in order.
    void Entries(std::vector<InventoryEntry>& out) const;
    bool IsChanged() const { return changed_; }

private:
    void CompleteUpdate();
    void LoadInventory();
    void LoadPlugins();

    std::vector<InventoryEntry> entries_;
    bool changed_ = false;
};

// Two version texts with the same major and minor number ("7.1" and "7.1.3").
bool SameMajorMinor(const std::string& a, const std::string& b);

// Copies every value (as text) and, level by level, every sub-key of the source key's tree
// into the destination's; source and destination are the paths their keys were opened on.
void CopyRegistryTree(RegKey& source, RegKey& destination);

} // namespace veltora

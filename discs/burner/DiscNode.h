#pragma once
// DiscNode: one file or folder of the disc layout tree that the wizard builds; the burner turns
// a list of them into a session's file system. Here are the fields the burner reads.

#include <memory>
#include <string>
#include <vector>

struct DiscNode {
    std::string discName;
    bool folder = false;
    // The local path whose bytes (or, for a folder, times) the entry carries; empty for a folder
    // that exists only on the disc. A file without one is left out.
    std::string source;
    DiscNode* parent = nullptr;
    std::vector<std::unique_ptr<DiscNode>> children;
};

using DiscNodeList = std::vector<std::unique_ptr<DiscNode>>;

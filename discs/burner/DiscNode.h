#pragma once
// DiscNode: one file or folder of the disc layout tree that the wizard builds; the burner turns
// a list of them into a session's file system (it reads the disc name, the folder flag, the
// source path and the children).
//
// Threads: a tree belongs to the thread that builds it (the wizard's build thread while a build
// runs, the user-interface thread otherwise).

#include "model/DirEntry.h"

#include <memory>
#include <string>
#include <vector>

// Who put a node on the disc.
enum DiscNodeKind : int {
    kDiscNodeContent = 1, // the user's content (and an album with its autorun files)
    kDiscNodeSlideshow = 2,
    kDiscNodeCatalogue = 3,
    kDiscNodeMpv = 4,
    kDiscNodeHighMat = 5,
};

struct DiscNode {
    int kind = 0;
    // Set when the picture's slide-show copy or thumbnail could not be made.
    bool slideshowExcluded = false;
    std::string discName;
    // The file-name part of the source's path; a category folder carries the category's name.
    std::string sourceName;
    bool folder = false;
    // The local path whose bytes (or, for a folder, times) the entry carries; empty for a folder
    // that exists only on the disc. A file without one is left out.
    std::string source;
    // The entry behind source, and the slide show's copy and thumbnail of a picture.
    DirEntryRefCountPtr sourceEntry;
    DirEntryRefCountPtr converted;
    DirEntryRefCountPtr thumbnail;
    DiscNode* parent = nullptr;
    std::vector<std::unique_ptr<DiscNode>> children;
};

using DiscNodeList = std::vector<std::unique_ptr<DiscNode>>;

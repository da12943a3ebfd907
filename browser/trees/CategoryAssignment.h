#pragma once
// The assignment job of the category tree: one run that puts entries into a category, takes
// them out, turns folders into categories, or sets ratings. It runs on the user-interface
// thread, or on the progress dialog's worker for long runs (more than 50 entries, or any
// folder), and touches only the job record, its entries and the catalogue: it reads no node
// of a shared category tree. Categories it makes from folders stay in the job (each with the
// node it goes below) until the user-interface thread links them into the tree.
//
// Threads: RunCategoryJob on any one thread at a time; the job's quit flag from any thread.

#include "browser/trees/CategoryTreeCtrl.h"
#include "browser/trees/GenericProgressDlg.h"
#include "core/Observer.h"
#include "model/Category.h"
#include "model/DirEntry.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

struct CategoryAssignmentJob : GenericProgressJob {
    enum : int { kCategoryJob = 1, kUncategorizedJob = 2, kRatingJob = 3 };
    enum : int { kNoFolderMode = 3 };

    // Reset before the run; Cancel sets it (through the head's flag).
    RefCountPtr<CThreadStore::CQuitThread> quitHandle{new CThreadStore::CQuitThread};
    int kind = kCategoryJob;
    int folderMode = kNoFolderMode;
    std::shared_ptr<AssignmentSnapshot> snapshot;
    int partition = 0;
    int operation = 0;
    int recursive = 0;
    int rating = -1;
    int ratingFilter = -1;
    // Set by the worker when a rating did not reach the catalogue; read once the run ended.
    bool ratingsNotStored = false;
    // The category acted on, as ids (the worker reads no tree node), and a detached copy of
    // its node for making categories below it (none for the top level).
    std::int64_t categoryId = 0;
    std::unique_ptr<CCategoryTree::CCategoryTreeNode> parentCopy;
    IBrowser* browser = nullptr;
    CCategoryManager* manager = nullptr;
    CDirRefTable entries;

    // Categories made from folders, in the order made (a parent before its children): the
    // node it goes below (parentCopy's stand-in for the category acted on) and the new node,
    // owned here until linked.
    struct NewCategory {
        CCategoryTree::Node* parent = nullptr;
        std::unique_ptr<CCategoryTree::Node> node;
    };
    std::vector<NewCategory> made;
    // The names taken below each parent (the acted-on category's children as they were when
    // the job began), compared without regard to case.
    std::map<CCategoryTree::Node*, std::vector<std::string>> takenNames;
    // Set by the run when the catalogue refused a category made from a folder; read once the
    // run is over.
    bool categoryRefused = false;

    // True once Cancel was pressed; the quit handle follows.
    bool QuitRequested();
};

// The worker's entry point: runs the job, then posts 10143 to the job's window when it has one.
unsigned RunCategoryJob(void* job);
// Runs the job on the calling thread (the direct path and the worker share it).
void RunCategoryJobBody(CategoryAssignmentJob& job);

// An assignment or removal on one item of the tree, as the tree prepares it before the run.
// Holds the browser's selection when the caller gave no entries, so it is used in place.
struct ItemAssignmentRun {
    CategoryAssignmentJob job;
    CDirRefTable fetched;
    CDirRefTable* given = nullptr;
    bool folders = false;
    bool useDialog = false;
    UINT titleId = 0;
    UINT textId = 0;
    // The category acted on; none for the fixed items.
    CCategoryTree::Node* node = nullptr;
    // The rating of a rating item; -1 for any other item.
    int itemRating = -1;
};

#pragma once
// The selection summary of directory entries: each entry answers the summary's questions
// through its owning folder and its own folder, so that a pane's command states follow what
// the folders allow (copy, move, delete, rename) and what the entries are (files, folders,
// pictures, members of archives, items of offline media).
//
// Threads: the caller's; the entries' own locks guard what they load.

#include "core/SelectionProperties.h"
#include "model/DirEntry.h"

// Recomputes the summary from the entries; the item count.
int ComputeEntrySelection(CSelectionProperties& summary, const CDirRefTable& entries, int callerValue = 1);

// Whether some entry's place is left out of the catalogue (shortcuts followed).
bool AnyEntryExcluded(const CDirRefTable& entries);

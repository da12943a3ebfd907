#pragma once
// Reading and writing one option area of a window's options under the area's lock, for the
// browser frame's parts: WithOptions runs the function on the area while it holds the lock
// and answers what it answers (a value-made default without options).
//
// Threads: any; the lock is the area's own.

#include "core/Options.h"
#include "core/OptionsBrowser.h"
#include "core/OptionsViewer.h"

#include <string>
#include <type_traits>
#include <utility>

class CDataManagerContext;

// The browser options' default folder when the context finds it on a fixed drive and it
// exists; otherwise the user's pictures folder, which is stored back as the default.
std::string FixedDefaultFolder(COptions* options, CDataManagerContext* context);

// The folder trees' listing settings of the window's options (neither shown without options):
// archives among the folders, and hidden folders.
struct FolderTreeListing {
    int showArchives = 0;
    int showHidden = 0;
};
FolderTreeListing ReadFolderTreeListing(COptions* options);

template <class Area, class Function>
auto WithOptions(COptions* options, LockedSharedPtr<Area> (COptions::*area)(), Function function)
    -> decltype(function(std::declval<Area&>()))
{
    using Result = decltype(function(std::declval<Area&>()));
    if (!options) {
        if constexpr (std::is_void_v<Result>)
            return;
        else
            return Result{};
    }
    LockedSharedPtr<Area> shared = (options->*area)();
    LockHolder<Area> holder(shared);
    if (!holder.Get()) {
        if constexpr (std::is_void_v<Result>)
            return;
        else
            return Result{};
    }
    return function(*holder.Get());
}

#pragma once
// One option area of the comparator's options, read or written under the area's lock for the
// length of one call; a value-made default when there are no options.
//
// Threads: any; the lock is the area's own.

#include "core/Options.h"
#include "core/OptionsFeatures.h"
#include "core/OptionsViewer.h"

#include <type_traits>
#include <utility>

template <class Area, class Function>
auto WithArea(COptions* options, LockedSharedPtr<Area> (COptions::*area)(), Function function)
    -> decltype(function(std::declval<Area&>()))
{
    using Result = decltype(function(std::declval<Area&>()));
    LockedSharedPtr<Area> shared = options ? (options->*area)() : LockedSharedPtr<Area>();
    LockHolder<Area> holder(shared);
    if (!holder.Get()) {
        if constexpr (std::is_void_v<Result>)
            return;
        else
            return Result{};
    }
    return function(*holder.Get());
}

template <class Function>
auto WithCompareOptions(COptions* options, Function function)
{
    return WithArea(options, &COptions::GetCompareOptions, function);
}

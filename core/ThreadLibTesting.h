#pragma once
// What tests may do to the thread library beyond its interface (core/ThreadLib.h).

namespace ThreadLib {

// The next `count` StartThread calls fail, their threads left as a stop request that came before
// the start leaves them: they end without running.
void RefuseStartsForTest(int count);

} // namespace ThreadLib

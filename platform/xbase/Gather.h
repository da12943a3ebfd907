#pragma once
// Many appends to one table as one operation, their writes gathered: declared apart from XBase.h
// so that its few callers alone depend on it.

#include "platform/xbase/XBase.h"

#include <functional>

// Runs appends (which appends to d4 and may read or change other tables) with the new records of
// d4 and their memo entries gathered while a batch of it is held or its writes are buffered (see
// code4optStart): they are written with one write each, the memo entries first, before this
// returns, whatever appends answers. A writer killed in between leaves every record written before
// the call and, of the gathered ones, the whole records that reached the file with their memos;
// the index, marked over the batch, is made anew. Elsewhere the appends are written as they come.
// 0, the first non-zero answer of appends, or the failure of the writes.
int d4gatherAppends(DATA4* d4, const std::function<int()>& appends);

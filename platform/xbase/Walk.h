#pragma once
// A relation walk whose visit only reads, declared apart from XBase.h so that its few callers
// alone depend on it.

#include "platform/xbase/XBase.h"

#include <cstddef>
#include <functional>
#include <vector>

// Visits every composite record from the first (as relate4top, then relate4skip by one): 0 once
// all were visited, r4terminate, an error, or the first non-zero answer of visit, which ends the
// walk. The indexes of the set's tables are held against writers for stretches of records, so
// that records are read ahead: visit may read any table but changes none of the set's.
int relate4walk(RELATE4* relate, const std::function<int()>& visit);
// The same, with between run at the end of each full stretch, and after a visit that answers
// r4pause, while none of the set's indexes is held: there the caller may wait on other threads or
// write, as it may not in visit. The walk goes on with the rows it found at the start, their
// records read anew. Its first non-zero answer ends the walk.
constexpr int r4pause = 90;
int relate4walk(RELATE4* relate, const std::function<int()>& visit, const std::function<int()>& between);

// The record numbers of the master's records in the set's composite records, in their order (once
// for rows of the same master that follow one another), for a caller that reads them itself
// without every row's records being read to show it: records marked deleted when the set was
// worked out are left out. 0, r4terminate (after the rows
// found before a relate4terminate slave failed) or an error; the set is then past its last row.
int relate4masterRecords(RELATE4* relate, std::vector<long>& recNos);
// The records of d4 that the caller is about to visit, ascending (else ignored): reads ahead stop
// at the last of them within reach. Null to forget them; the array must live until then.
void d4expectRecords(DATA4* d4, const long* recNos, std::size_t count);

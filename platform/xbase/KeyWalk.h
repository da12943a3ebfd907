#pragma once
// Reading a tag's entries without the records behind them, and visiting chosen records of a table
// with their reads ahead: for callers that match ids between tables themselves, where a relation
// would read every record of each table it joins. Declared apart from XBase.h so that its few
// callers alone depend on it.

#include "platform/xbase/XBase.h"

#include <cstddef>
#include <functional>

// Visits the entries of tag in its order from the first at or after the seek text start (as
// t4seekN takes it; every entry for a null start), reading no record: visit gets the key as the
// tag keeps it (t4keyLength bytes) and the entry's record number. 0 once all were visited, an
// error, or the first non-zero answer of visit, which ends the walk. Writers of the index wait
// until the walk ends.
int t4walkKeys(TAG4* tag, const char* start, int startLength,
               const std::function<int(const char* key, long recNo)>& visit);
// The same from the first key at or after a number, for a numeric, date or date-time tag.
int t4walkKeysDouble(TAG4* tag, double start, const std::function<int(const char* key, long recNo)>& visit);
// Looks each of n numbers up in a numeric, date or date-time tag alone, under one hold of its
// index: recNos[i] is the record of the first entry of keys[i], or 0 when there is none. A
// failure of the index is the result.
int t4seekDoublesRecNo(TAG4* tag, const double* keys, std::size_t n, long* recNos);
// Visits the entries of a numeric, date or date-time tag equal to each of n numbers, reading no
// record, all under one hold of its index (a walk per number would take and let go the index each
// time): visit gets the number's place in keys and the entry's record number, the numbers in the
// order given and each one's entries in the tag's order. 0 once all were visited, an error, or
// the first non-zero answer of visit, which ends the walk.
int t4walkKeysDoubles(TAG4* tag, const double* keys, std::size_t n,
                      const std::function<int(std::size_t which, long recNo)>& visit);
// The width of the tag's keys.
int t4keyLength(TAG4* tag);
// The number that a key of a numeric, date or date-time tag stands for.
double t4keyDouble(const char* key);

// Visits the count records of d4 numbered in recNos, in the order given, d4 positioned on each: 0 once
// all were visited, an error, or the first non-zero answer of visit, which ends the walk. The
// table's index is held against writers for stretches of records, as a relation walk holds it,
// so that records in ascending order (gaps allowed) are read ahead in blocks: visit may read any
// table but changes none of d4's.
int d4walkRecords(DATA4* d4, const long* recNos, std::size_t count, const std::function<int()>& visit);

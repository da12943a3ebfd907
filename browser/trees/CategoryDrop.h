#pragma once
// The data of a category dragged within or between the program's windows: the category's id
// and the copy or cut mark. A drop may come from any process, so its data is read as outside
// input.
//
// Threads: any.

#include <cstdint>

class QMimeData;

// The 8-byte id of a category drop in the data; false unless the format holds exactly 8
// bytes.
bool ReadCategoryDrop(const QMimeData* data, std::int64_t* id);
// Data carrying the category id (little-endian) and the copy or cut mark.
QMimeData* MakeCategoryDrop(std::int64_t id, bool move);

#pragma once
// "quivo.data": the picture list of the program's own screen saver. Little-endian: the int32
// format mark 100, then records to the end of the file, each the int32 lengths of the path,
// the header and the footer followed by their bytes (no terminators, no count).
//
// Uses neither Qt nor the folder model: the fuzz target compiles it alone.

#include <cstdint>
#include <string>
#include <vector>

struct QuivoRecord {
    std::string path;
    std::string header;
    std::string footer;
};

constexpr std::int32_t kQuivoFormatMark = 100;

// The records of the file in stored order. A missing file or another mark gives none; a record
// whose lengths are negative or run past the end of the file ends the reading, keeping the
// records before it.
std::vector<QuivoRecord> ReadQuivoData(const std::string& file);

// Writes the mark and the records to a file beside the target and renames it over the target
// only when every byte was written, so a failed write leaves the old list as it was.
bool WriteQuivoData(const std::string& file, const std::vector<QuivoRecord>& records);

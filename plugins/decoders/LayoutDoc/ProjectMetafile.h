#pragma once
// The Windows metafiles of a project's picture tools, drawn into pictures by libwmf.
//
// The records are walked before the player sees them: playback ends at the first record whose
// size is 0, larger than what remains of the file or than the header's largest record, or
// which names a handle-table entry beyond the objects the header declares.

#include <QImage>

#include <cstddef>
#include <string>
#include <vector>

// The file's key when it begins with the placeable header.
constexpr unsigned kPlaceableMetafileKey = 0x9AC6CDD7u;
// No side of a drawn metafile is longer.
constexpr int kMaxMetafileSide = 4000;

// True when the bytes begin as a metafile: the placeable key, or a plain header (type 1 or 2,
// nine words long).
bool IsMetafileData(const unsigned char* bytes, std::size_t size);

// The bytes of the records that may be played, from recordsAt: whole records up to and with the
// end record, or up to the first record refused as above.
std::size_t PlayableMetafileRecords(const std::vector<unsigned char>& file, std::size_t recordsAt, int objects,
                                    std::size_t largestRecord);

// The bytes of the file that the player is given: its headers, the records that may be played
// and an end record, the header's sizes of the metafile and of its largest record those of the
// records kept (the player sets memory aside by them); empty when the file is no metafile.
std::vector<unsigned char> MetafileToPlay(const std::vector<unsigned char>& file);

// The metafile file drawn width x height (its own size when either is 0: a placeable one's box
// at 96 pixels an inch) on white; a null image when it cannot be read or drawn.
QImage ProjectMetafile(const std::string& path, int width, int height);

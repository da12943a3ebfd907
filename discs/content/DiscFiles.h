#pragma once
// The extras' own file writing: modes fixed at 0644 for files and 0755 for folders, never
// taken from the umask, and no symbolic link followed at the last name.

#include <string>
#include <string_view>

namespace discfiles {

enum class Create { New, Truncate };

// Writes the bytes into the file: New refuses a name that exists; Truncate empties an
// existing file (a link in its place is refused). A file this call created and could not
// fill is removed again.
bool WriteFile(const std::string& path, std::string_view bytes, Create how);
// Makes an empty new file of mode 0644 (refused when the name exists).
bool ReserveFile(const std::string& path);
// Makes the folder (0755) when missing; a folder that exists is taken as it is.
bool MakeFolder(const std::string& path);
// Gives a tree the catalogue wrote 0755 folders and 0644 files (links left alone), down to
// depth levels of folders.
void OpenUpTree(const std::string& path, int depth = 4);

} // namespace discfiles

#pragma once
// What the catalogue exchange document needs of asset paths and values: folder paths under the
// user's documents and desktop folders travel with the tokens "%MyDocuments%" and "%Desktop%"
// in their place, so that the same pictures land under the importing user's folders; a folder
// path read from a document is checked before it can name catalogue folders; a rating read
// from a document is kept within the Rating list.
//
// A folder matches only whole: "/home/u/Documents2/" does not lie under "/home/u/Documents".
// Paths compare with exact case, as the file system names them. Both '/' and '\' separate
// names in a document path (documents written on other systems use backslashes).
//
// Threads: plain functions without state.

#include <string>

constexpr const char* kMyDocumentsToken = "%MyDocuments%";
constexpr const char* kDesktopToken = "%Desktop%";

// The folder path with the documents folder (or, when the path does not hold the documents
// folder anywhere, the desktop folder) at its start replaced by its token. An empty documents
// folder writes no token at all.
std::string MakePortablePath(const std::string& path, const std::string& myDocuments, const std::string& desktop);
// The tokens at the start of a document path replaced by this user's folders; a token inside a
// path, or one not followed by a separator or the end, is left as it stands.
std::string ExpandPortablePath(const std::string& path, const std::string& myDocuments, const std::string& desktop);
// The directory below a root ("/Trip/Rome/" or "\Trip\Rome\") as a POSIX path ending with '/':
// "." names are dropped. DB_STATUS_BAD_ARGUMENT for a ".." name, an empty name between two
// separators, or a rooted name (a drive "C:" or a server part), none of which may name a folder
// inside its root.
int NormaliseImportedDirectory(const std::string& directory, std::string& normalised);
// A document's rating within the Rating list (0 to 5).
int RatingFromDocument(long rating);

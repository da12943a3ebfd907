#pragma once
// The rewrite that keeps the file itself, for FileReplacement (FileReplacement.h): the new bytes
// go into the file's own inode, so that every other name of it (a hard link) shows the new
// picture too and its owner, group, mode, attributes and access list stay as they are.
//
// A kill or a failure part way must not leave a picture that is neither the old one nor the new
// one, so the old bytes are first kept whole beside the file: a copy under a hidden name of the
// temporary pattern, ".<inode>-<birth>.qorOldBytes.keep", made under another name, put on disc
// and only then given that name; then the file itself is marked with where the copy is (an
// extended attribute, "user.lumvex.rewriting"), so that a rewrite through any of its names, in
// any folder, finds it. While the mark is there the file may be half rewritten. The writer holds
// the copy locked (flock) until it is done, and takes the mark off and removes the copy only
// when the new bytes are on disc. What a killed writer left is put back into the file, and the
// copy removed, by RestoreInterruptedRewrites (the folder's listing and the next rewrite in the
// folder call it) or by the next rewrite of the file. A file system that keeps no such mark gets
// no rewrite in place.
//
// Every function may be called from any thread.

#include "platform/base/Errors.h"

#include <functional>
#include <string>
#include <string_view>

namespace files {

// The answer of RewriteInPlace when it changed nothing because the process may not write the
// file (or the file is no plain file any more): the caller replaces it as a new file instead.
constexpr LONG kCannotRewriteInPlace = ERROR_NOT_SUPPORTED;

// Writes the bytes of the finished temporary file into the target (a plain file, reached by
// its own name), keeping the old bytes beside it until the new ones are on disc. The temporary
// file is left to the caller. ERROR_SUCCESS; kCannotRewriteInPlace; ERROR_SHARING_VIOLATION
// while another writer rewrites the file in place; otherwise the error of the copy or the
// write, after which the file has its old bytes again.
LONG RewriteInPlace(const std::string& temporary, const std::string& target);

// Whether a file name is that of the old bytes a rewrite in place keeps.
bool IsInPlaceBackupName(std::string_view name);

// Whether an extended attribute is the mark of a rewrite in place, which belongs to the file
// being rewritten and to no copy of its attributes.
bool IsInPlaceMark(std::string_view attribute);

// Puts back the old bytes of every rewrite in place in the folder whose writer is gone (killed
// part way) into the file they belong to, and removes their copies; a copy whose file is no
// longer marked with it (the writer was killed before it touched the file, or a later rewrite
// has finished the file) is only removed. A copy whose file cannot be found or written any more
// stays: it is the only whole copy of that picture.
void RestoreInterruptedRewrites(const std::string& folder);

// For tests: the points of a rewrite in place (and of a restore) at which the hook is called on
// the writer's thread, so that a test can kill the writer there. Empty: none.
enum class InPlaceStep {
    kOldBytesKept,    // the copy has its name and the file its mark; nothing of it is written yet
    kNewBytesHalfWay, // the first piece of the new bytes is in the file
    kNewBytesOnDisc,  // all of them, on disc; the mark and the copy still there
    kOldBytesGone,    // the mark is taken off and the copy removed
    kRestoreHalfWay,  // a restore has put back the first piece of the old bytes
};
void SetInPlaceStepHookForTesting(std::function<void(InPlaceStep)> hook);

} // namespace files

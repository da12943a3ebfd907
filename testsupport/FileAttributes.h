#pragma once
// What a file has besides its bytes, for the tests of writers that rewrite a user's file: the
// file dressed as a picture shared with a group (mode 0644, a group other than the test's own,
// a "user." extended attribute, an access control list entry), and one line that tells all of
// it, read back with getfacl, so that a rewritten file is compared with what it was.

#include <string>
#include <sys/types.h>

namespace testsupport {

// A group, other than this process's own, that it may give its files: one of its supplementary
// groups, or any group when it runs as root; -1 when there is none.
gid_t SpareGroup();

// Gives the file mode 0644, the spare group, the attribute "user.lumvex.kept" and an access list
// entry for user 4242 (read, which leaves the mode as it is). "" when done, else why this test
// run cannot (a reason to skip: no spare group, a file system without attributes or lists).
std::string DressAsSharedPicture(const std::string& path);

// "mode=0644 owner=0:100 user.lumvex.kept=kept acl=user::rw-,user:4242:r--,..." for the file a
// path leads to.
std::string DescribeAttributes(const std::string& path);

} // namespace testsupport

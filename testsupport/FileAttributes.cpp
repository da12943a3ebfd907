#include "testsupport/FileAttributes.h"

#include "testsupport/Tools.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <grp.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace testsupport {

namespace {

constexpr char kAttribute[] = "user.lumvex.kept";

} // namespace

gid_t SpareGroup()
{
    const gid_t own = getegid();
    const int count = getgroups(0, nullptr);
    std::vector<gid_t> groups(count > 0 ? static_cast<std::size_t>(count) : 0);
    if (count > 0 && getgroups(count, groups.data()) == count)
        for (gid_t group : groups)
            if (group != own)
                return group;
    // Root may give a file any group, named or not.
    if (geteuid() == 0)
        return own == 4243 ? 4244 : 4243;
    return static_cast<gid_t>(-1);
}

std::string DressAsSharedPicture(const std::string& path)
{
    const gid_t group = SpareGroup();
    if (group == static_cast<gid_t>(-1))
        return "this user belongs to no group but their own";
    if (chmod(path.c_str(), 0644) != 0 || chown(path.c_str(), static_cast<uid_t>(-1), group) != 0)
        return std::string("cannot give the file a mode and group: ") + std::strerror(errno);
    if (setxattr(path.c_str(), kAttribute, "kept", 4, 0) != 0)
        return std::string("the test folder keeps no user attributes: ") + std::strerror(errno);
    const ToolAnswer acl = RunToolAnswer({"setfacl", "-m", "u:4242:r", path});
    if (acl.status != 0)
        return "the test folder keeps no access lists: " + acl.output;
    return {};
}

std::string DescribeAttributes(const std::string& path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return "missing";
    char head[96];
    std::snprintf(head, sizeof head, "mode=%04o owner=%u:%u", static_cast<unsigned>(st.st_mode & 07777),
                  static_cast<unsigned>(st.st_uid), static_cast<unsigned>(st.st_gid));
    std::string text = head;
    char value[256] = {};
    const ssize_t size = getxattr(path.c_str(), kAttribute, value, sizeof value - 1);
    text +=
        std::string(" ") + kAttribute + "=" + (size >= 0 ? std::string(value, static_cast<std::size_t>(size)) : "-");
    // The list as getfacl reads it, entries joined with ','.
    const ToolAnswer acl = RunToolAnswer({"getfacl", "--omit-header", "--absolute-names", "--numeric", path});
    std::string entries;
    for (std::size_t at = 0; at < acl.output.size();) {
        std::size_t end = acl.output.find('\n', at);
        if (end == std::string::npos)
            end = acl.output.size();
        const std::string line = acl.output.substr(at, end - at);
        if (!line.empty())
            entries += (entries.empty() ? "" : ",") + line;
        at = end + 1;
    }
    return text + " acl=" + (acl.status == 0 ? entries : "?");
}

} // namespace testsupport

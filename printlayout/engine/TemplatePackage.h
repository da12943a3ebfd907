#pragma once
// Template packages (".tpf"): a ZIP of the template files (".xml") of one folder, optionally
// with its sub-folders, under names relative to that folder. Another installation imports a
// package into its own template folder.
//
// A package is outside input: every member name is checked before anything is written (see
// Import). Both directions may run on any thread; one call at a time per target.

#include <cstdint>
#include <string>

class CTemplateImportExport {
public:
    // Packs the templates of sourceFolder into target. The package is written beside the
    // target and renamed over it when complete, so a failed export keeps an older package.
    // Answers 1 on success, 0 on failure; nothingFound is set when the folder holds no template
    // (nothing is written then).
    static int Export(const std::string& sourceFolder, const std::string& target, bool subFolders,
                      bool* nothingFound);

    // The largest member and the most unpacked data a package may bring.
    static constexpr std::uint64_t kMaxMemberBytes = 64ull << 20;
    static constexpr std::uint64_t kMaxPackageBytes = 256ull << 20;

    // Unpacks the package's templates into templateFolder and answers how many were written,
    // or -1 when the package is refused as a whole: a member whose name is absolute, climbs
    // out with "..", is not a plain file, comes twice or has no size; a member or a total
    // above the limits, or more than the disc holds. Members are read one at a time, each into
    // a temporary name renamed when complete; a member that brings more or less data than it
    // declared is not kept.
    static int Import(const std::string& package, const std::string& templateFolder);

    // The member name reduced to a plain relative path ("a/b.xml"); "" when it is refused.
    static std::string SafeMemberName(const std::string& name);
};

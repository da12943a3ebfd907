// The selection summary over entries of every kind, and the encodable map that keeps the
// encoder answers for the run.

#include "core/SelectionProperties.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

struct FakeFolder : SelectionFolder {
    bool canCatalogue = true;
    int driveType = 3;
    bool archive = false;
    bool offline = false;
    bool CanCatalogue() override { return canCatalogue; }
    int GetDriveType() override { return driveType; }
    bool IsArchiveFolder() override { return archive; }
    bool IsOfflineMedia() override { return offline; }
};

struct FakeEntry : SelectionEntry {
    Capabilities can{true, true, true, true, true};
    bool file = true, container = false, image = true, flag8 = false, root = false, readOnly = false;
    bool exists = true;
    int decoderFormat = 0;
    DWORD code = 0;
    std::string path = "/pictures/a.jpg";
    FakeFolder* asFolder = nullptr;
    FakeFolder* owner = nullptr;
    int readOnlyAsked = 0, existsAsked = 0;

    bool GetCapabilities(Capabilities* c) override
    {
        *c = can;
        return true;
    }
    bool IsFile() override { return file; }
    bool IsContainer() override { return container; }
    bool IsImage() override { return image; }
    bool HasDecoderFlag8() override { return flag8; }
    int IsDecoderFormat() override { return decoderFormat; }
    bool IsVolumeRoot() override { return root; }
    bool IsReadOnly() override
    {
        ++readOnlyAsked;
        return readOnly;
    }
    bool IsFileSystemItem() override { return can.isFileSystemItem; }
    bool CanRename() override { return can.canRename; }
    bool Exists() override
    {
        ++existsAsked;
        return exists;
    }
    CDataManagerContext* GetDataManager() override { return nullptr; }
    SelectionFolder* OpenAsFolder() override { return asFolder; }
    SelectionFolder* GetFolder() override { return owner; }
    bool GetImageType(DWORD* c) override
    {
        *c = code;
        return code != 0;
    }
    bool GetPath(std::string* p) override
    {
        *p = path;
        return true;
    }
    bool GetExtendedInfoFlag(int* value) override
    {
        *value = 0;
        return true;
    }
};

struct FakeEncoders : EncoderQuery {
    std::map<DWORD, bool> formats;
    std::map<std::string, bool> extensions;
    std::vector<std::string> asked;
    bool HasEncoderForFormat(DWORD code) override
    {
        asked.push_back("code " + std::to_string(code));
        return formats[code];
    }
    bool HasEncoderForExtension(const char* extension) override
    {
        asked.push_back(std::string("ext ") + extension);
        return extensions[extension];
    }
};

} // namespace

TEST(SelectionProperties, AnEmptySelectionAllowsNothing)
{
    CIsEncodableMap map;
    CSelectionProperties properties(1);
    EXPECT_EQ(properties.Compute({}, 7, nullptr, map), 0);
    EXPECT_EQ(properties.CanDeleteAll() + properties.CanMoveAll() + properties.CanCopyAll() + properties.CanRenameAll(),
              0);
    EXPECT_EQ(properties.everyIsPlainPicture, 0);
    EXPECT_EQ(properties.someHasDecoderFormat, 0);
    EXPECT_EQ(properties.everyFileSystemItemExists, 0);
    EXPECT_EQ(properties.callerValue, 7);
    EXPECT_EQ(properties.sourceKind, 1);
}

TEST(SelectionProperties, EveryFlagsAreAndedAndSomeFlagsOred)
{
    CIsEncodableMap map;
    FakeFolder owner, archive;
    archive.archive = true;
    FakeEntry a, b;
    a.owner = &owner;
    b.owner = &archive;
    b.can.canDelete = false;
    b.readOnly = true;
    b.decoderFormat = 5;
    CSelectionProperties properties(0);
    EXPECT_EQ(properties.Compute({&a, nullptr, &b}, 0, nullptr, map), 3);
    EXPECT_EQ(properties.CanDeleteAll(), 0);
    EXPECT_EQ(properties.CanMoveAll(), 1);
    EXPECT_EQ(properties.someIsReadOnly, 1);
    EXPECT_EQ(properties.someHasDecoderFormat, 5);
    EXPECT_EQ(properties.someInArchive, 1);
    EXPECT_EQ(properties.someIsFile, 1);
    EXPECT_EQ(properties.someCannotBeCatalogued, 1) << "a file cannot be catalogued as a folder";
    EXPECT_EQ(properties.everyIsPlainPicture, 1);
}

TEST(SelectionProperties, ARemovableRootIsNotAskedForAttributesOrExistence)
{
    CIsEncodableMap map;
    FakeFolder cd;
    cd.driveType = SelectionFolder::kCdRom;
    FakeEntry root;
    root.file = false;
    root.container = true;
    root.image = false;
    root.root = true;
    root.asFolder = &cd;
    root.exists = false;
    CSelectionProperties properties(0);
    properties.Compute({&root}, 0, nullptr, map);
    EXPECT_EQ(root.readOnlyAsked, 0);
    EXPECT_EQ(root.existsAsked, 0);
    EXPECT_EQ(properties.everyFileSystemItemExists, 1);
    EXPECT_EQ(properties.someIsVolumeRoot, 1);
    EXPECT_EQ(properties.someCannotBeWritten, 1) << "not a plain picture";

    // The same on a fixed disc is asked.
    cd.driveType = 3;
    properties.Compute({&root}, 0, nullptr, map);
    EXPECT_EQ(root.readOnlyAsked, 1);
    EXPECT_EQ(properties.everyFileSystemItemExists, 0);
}

TEST(SelectionProperties, EncoderAnswersAreAskedOncePerCodeAndPerExtension)
{
    CIsEncodableMap map;
    FakeEncoders encoders;
    encoders.formats[42] = false;
    encoders.extensions["jpg"] = true;
    FakeEntry jpg1, jpg2, upper, coded;
    jpg2.path = "/other/b.jpg";
    upper.path = "/pictures/C.JPG";
    coded.code = 42;
    CSelectionProperties properties(1);

    properties.Compute({&jpg1, &jpg2}, 0, &encoders, map);
    EXPECT_EQ(encoders.asked, (std::vector<std::string>{"ext jpg"}));
    EXPECT_EQ(properties.someCanBeWritten, 1);
    EXPECT_EQ(properties.someCannotBeWritten, 0);

    properties.Compute({&upper, &coded, &jpg1}, 0, &encoders, map);
    EXPECT_EQ(encoders.asked, (std::vector<std::string>{"ext jpg", "ext JPG", "code 42"}));
    EXPECT_EQ(properties.someCanBeWritten, 1);
    EXPECT_EQ(properties.someCannotBeWritten, 1);

    properties.Compute({&coded}, 0, &encoders, map);
    EXPECT_EQ(encoders.asked.size(), 3u) << "cached";
}

TEST(SelectionProperties, PresetAllowsWhatItIsGiven)
{
    CSelectionProperties properties(0);
    properties.someIsReadOnly = 1;
    properties.Preset(3, 0, 0, 0, 0, 0, 1, 0);
    EXPECT_EQ(properties.itemCount, 3);
    EXPECT_EQ(properties.CanDeleteAll() + properties.CanMoveAll() + properties.CanCopyAll() + properties.CanRenameAll(),
              0);
    EXPECT_EQ(properties.someIsContainer, 1);
    EXPECT_EQ(properties.someIsReadOnly, 0);
    EXPECT_EQ(properties.everyIsPlainPicture, 0);
    EXPECT_EQ(properties.everyFileSystemItemExists, 1);
}

TEST(EncodableMap, KeysAreExactAndLaterAnswersAreFoundFirst)
{
    CIsEncodableMap map;
    int answer = -1;
    EXPECT_FALSE(map.LookUp("jpg", &answer));
    EXPECT_EQ(answer, 0);
    map.Add("jpg", 1);
    EXPECT_TRUE(map.LookUp("jpg", &answer));
    EXPECT_EQ(answer, 1);
    EXPECT_FALSE(map.LookUp("JPG", &answer));
    map.Add(DWORD{97}, 1);
    map.Add(DWORD{0}, 0); // the same bucket
    EXPECT_TRUE(map.LookUp(DWORD{97}, &answer));
    EXPECT_EQ(answer, 1);
    map.Add(DWORD{97}, 0);
    EXPECT_TRUE(map.LookUp(DWORD{97}, &answer));
    EXPECT_EQ(answer, 0);

    const std::string tooLong(CIsEncodableMap::kMaxExtension + 1, 'x');
    EXPECT_FALSE(map.Add(tooLong.c_str(), 1));
    EXPECT_FALSE(map.LookUp(tooLong.c_str(), &answer));
    const std::string longest(CIsEncodableMap::kMaxExtension, 'x');
    EXPECT_TRUE(map.Add(longest.c_str(), 1));
    EXPECT_TRUE(map.LookUp(longest.c_str(), &answer));
}

TEST(EncodableMap, TheTextHashTakesCharactersAsSigned)
{
    EXPECT_EQ(CIsEncodableMap::Hash(""), 0u);
    EXPECT_EQ(CIsEncodableMap::Hash("a"), 97u * 33u);
    EXPECT_EQ(CIsEncodableMap::Hash("ab"), (97u * 33u) * 256u + 98u * 33u);
    EXPECT_EQ(CIsEncodableMap::Hash("\xE9"), static_cast<std::uint32_t>(-23 * 33));
}

// The import of a disc's catalogue (ImportCatalogFromCD), as the program takes one from a CD: a
// catalogue of a disc with a removable root, a folder, a picture and a category is made once; for
// each input a copy of it is damaged and imported into a copy of an empty catalogue. The input's
// first byte picks the disc catalogue's table (by name, in order), its second the file of the
// table (data, index or memo file), the rest are patches of three bytes each (an offset of two, a
// byte to XOR in) into that file. An undamaged disc catalogue imports; whatever the import of a
// damaged one answers, the catalogue imported into opens again afterwards. Reads never pass their file (the sanitizers tell), no walk
// loops (the time limit tells); anything else is a finding.
#include "catalogue/operations/AssetInterface.h"
#include "catalogue/operations/DBCatalog.h"
#include "catalogue/operations/DBConnection.h"
#include "catalogue/operations/FolderInterface.h"
#include "catalogue/operations/MaintenanceInterface.h"
#include "catalogue/tables/CategoryRootTable.h"
#include "catalogue/tables/CategoryTable.h"
#include "core/DBStatus.h"
#include "fuzz/FuzzFolder.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

void Fail(const char* what, const std::string& text)
{
    std::fprintf(stderr, "%s: %s\n", what, text.c_str());
    __builtin_trap();
}

void MakeDiscCatalogue(const std::string& folder)
{
    CDBConnection disc;
    if (disc.CreateCatalog(folder.c_str(), 1, 0) != DB_STATUS_SUCCESS)
        Fail("the disc catalogue cannot be made", folder);
    CDBFolderRootRec root;
    root.name = root.systemPath = "CD-HOLIDAY";
    root.rootType = "Removable";
    root.discId = "0000ABCD";
    std::int64_t top = 0, folderId = 0;
    int created = 0;
    if (disc.GetFolderInterface()->AddFolderRoot(&root, &top) != DB_STATUS_SUCCESS ||
        disc.GetFolderInterface()->GetFolderID(root.folderRootId, "DCIM", 1, 0, &created, &folderId) !=
            DB_STATUS_SUCCESS)
        Fail("the disc catalogue's folders cannot be made", folder);
    CDBAssetRec asset;
    asset.folderId = folderId;
    asset.name = "beach.jpg";
    asset.fileTypeId = 2;
    asset.width = 640;
    asset.height = 480;
    std::int64_t category = 0;
    if (disc.GetAssetInterface()->AddAsset(&asset) != DB_STATUS_SUCCESS ||
        disc.GetCore().GetCatalog()->Category().ResolveCategoryPath("Trips\\Sea", true, 0, created, category) !=
            DB_STATUS_SUCCESS)
        Fail("the disc catalogue's picture cannot be made", folder);
    disc.Disconnect();
}

// The pristine catalogues, made once: the disc's and the empty one imported into.
struct Pristine {
    std::string disc = fuzz::PrivatePath("pristine-disc");
    std::string target = fuzz::PrivatePath("pristine-target");
    std::vector<std::string> tables; // the disc catalogue's table names, without extension, in order
};

const Pristine& Catalogues()
{
    static const Pristine made = [] {
        Pristine pristine;
        fs::create_directories(pristine.disc);
        fs::create_directories(pristine.target);
        MakeDiscCatalogue(pristine.disc);
        CDBConnection target;
        if (target.CreateCatalog(pristine.target.c_str(), 0, 0) != DB_STATUS_SUCCESS)
            Fail("the catalogue imported into cannot be made", pristine.target);
        for (const fs::directory_entry& entry : fs::directory_iterator(pristine.disc))
            if (entry.path().extension() == ".dbf")
                pristine.tables.push_back(entry.path().stem().string());
        std::sort(pristine.tables.begin(), pristine.tables.end());
        if (pristine.tables.empty())
            Fail("the disc catalogue has no tables", pristine.disc);
        return pristine;
    }();
    return made;
}

// The folder's files copied through streams, which make a read or write cut short by a signal
// again: std::filesystem::copy throws then, and libFuzzer's timer rings every second.
void CopyFiles(const std::string& from, const std::string& to)
{
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(from, error)) {
        const std::string target = to + "/" + entry.path().filename().string();
        if (entry.is_directory(error)) {
            fs::create_directories(target, error);
            CopyFiles(entry.path().string(), target);
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        std::ofstream(target, std::ios::binary | std::ios::trunc) << in.rdbuf();
    }
}

std::string CopyOf(const std::string& from, const std::string& name)
{
    const std::string to = fuzz::FreshFolder(name);
    CopyFiles(from, to);
    return to;
}

void Patch(const std::string& path, std::string_view patches)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    if (bytes.empty())
        return;
    for (std::size_t at = 0; at + 3 <= patches.size(); at += 3) {
        const std::size_t offset =
            (static_cast<std::uint8_t>(patches[at]) | static_cast<std::uint8_t>(patches[at + 1]) << 8) % bytes.size();
        bytes[offset] = static_cast<char>(bytes[offset] ^ patches[at + 2]);
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void Check(std::string_view input)
{
    if (input.size() < 2)
        return;
    const Pristine& pristine = Catalogues();
    const std::string& table = pristine.tables[static_cast<std::uint8_t>(input[0]) % pristine.tables.size()];
    static const char* const kCatalogueImportFiles[] = {".dbf", ".cdx", ".fpt"};
    const char* extension = kCatalogueImportFiles[static_cast<std::uint8_t>(input[1]) % 3];
    const std::string disc = CopyOf(pristine.disc, "disc");
    const std::string target = CopyOf(pristine.target, "target");
    Patch(disc + "/" + table + extension, input.substr(2));

    CDBConnection connection;
    if (connection.Connect(target.c_str(), DB_MODE_EXCLUSIVE) != DB_STATUS_SUCCESS)
        Fail("the catalogue imported into does not open", target);
    const int status =
        connection.GetMaintenanceInterface()->ImportCatalogFromCD(disc.c_str(), DB_MERGE_ALL_ROOTS, 0, nullptr);
    connection.Disconnect();
    if (input.size() < 5 && status != DB_STATUS_SUCCESS)
        Fail("an undamaged disc catalogue does not import", std::to_string(status));
    CDBConnection again;
    if (again.Connect(target.c_str(), DB_MODE_EXCLUSIVE) != DB_STATUS_SUCCESS)
        Fail("the catalogue imported into no longer opens after the import of", table + extension);
    again.Disconnect();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Check(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}

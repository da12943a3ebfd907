#include "catalogue/operations/AssetIndexUpgrade.h"

#include "catalogue/tables/AssetTable.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

// The user columns that keep their index.
const char* const kIndexedColumns[] = {"COL0000002", "COL0000015", "COL0000047"};

std::string Trim(const std::string& text)
{
    const char* blanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

} // namespace

AssetIndexUpgrade::AssetIndexUpgrade(const char* folder, CODE4* engine)
    : folder_(folder ? folder : ""), engine_(engine), autoOpen_(engine ? engine->autoOpen : 1)
{
    // Data files open without their index: the Asset index is about to be replaced.
    if (engine_)
        engine_->autoOpen = 0;
}

AssetIndexUpgrade::~AssetIndexUpgrade()
{
    if (engine_ && !ownsEngine_)
        engine_->autoOpen = autoOpen_;
}

int AssetIndexUpgrade::EngineResult(int rc) const
{
    const int error = engine_ ? error4code(engine_) : 0;
    return error != 0 ? error : rc;
}

DATA4* AssetIndexUpgrade::OpenTable(const char* name, bool withIndex)
{
    error4set(engine_, 0);
    const int autoOpen = engine_->autoOpen;
    engine_->autoOpen = withIndex ? 1 : 0;
    DATA4* data = d4open(engine_, (folder_ + name + ".dbf").c_str());
    engine_->autoOpen = autoOpen;
    return data;
}

int AssetIndexUpgrade::Run()
{
    if (!engine_)
        return -1;
    if (folder_.empty() || folder_.back() != '/')
        folder_ += '/';
    int result = RebuildAssetIndex();
    if (result == 0)
        result = UnmarkOtherIndexedColumns();
    if (result == 0)
        result = AppendPatchLevel();
    return result;
}

int AssetIndexUpgrade::RebuildAssetIndex()
{
    std::error_code ec;
    const std::string index = folder_ + "Asset.cdx";
    if (std::filesystem::exists(index, ec) && !std::filesystem::remove(index, ec))
        return -1;
    // The tags the Asset table creates and seeks by: a name key built any other way would not
    // find the names the table looks up.
    DBTagList tags = CDBAssetTable::OwnTags();
    tags.push_back({"ID_TAG", "ASSET_ID", "", r4unique, 0});
    tags.push_back({"ID_ND_TAG", "ASSET_ID", ".NOT. DELETED()", r4unique, 0});
    for (const char* column : kIndexedColumns)
        tags.push_back({column, column, "", 0, 0});
    std::vector<TAG4INFO> info;
    for (const DBTagInfo& tag : tags)
        info.push_back({tag.name.c_str(), tag.expression.c_str(), tag.filter.c_str(), tag.unique, tag.descending});
    info.push_back({nullptr, nullptr, nullptr, 0, 0});

    DATA4* data = OpenTable("Asset", false);
    int rc = EngineResult(data ? 0 : e4open);
    if (rc == 0) {
        INDEX4* made = i4create(data, nullptr, info.data());
        rc = EngineResult(made ? 0 : e4index);
        if (rc == 0)
            rc = EngineResult(i4reindex(made));
    }
    if (data) {
        const int closed = d4close(data);
        if (rc == 0)
            rc = closed;
    }
    return rc;
}

int AssetIndexUpgrade::UnmarkOtherIndexedColumns()
{
    DATA4* data = OpenTable("FieldSetField", true);
    int rc = EngineResult(data ? 0 : e4open);
    if (rc != 0) {
        if (data)
            d4close(data);
        return rc;
    }
    FIELD4* indexed = d4field(data, "IS_INDEXED");
    FIELD4* column = d4field(data, "COL_NAME");
    error4set(engine_, 0);
    if (!indexed || !column) {
        d4close(data);
        return -1;
    }
    // IS_INDEXED is a whole number: 1 marks an indexed column.
    for (rc = d4top(data); rc == r4success; rc = d4skip(data, 1)) {
        if (f4long(indexed) != 1)
            continue;
        const std::string name = Trim(f4str(column));
        if (std::none_of(std::begin(kIndexedColumns), std::end(kIndexedColumns),
                         [&](const char* keep) { return name == keep; }))
            f4assignLong(indexed, 0);
    }
    rc = EngineResult(rc == r4eof ? 0 : rc);
    const int closed = d4close(data);
    return rc != 0 ? rc : closed;
}

int AssetIndexUpgrade::AppendPatchLevel()
{
    DATA4* data = OpenTable("Config", true);
    int rc = EngineResult(data ? 0 : e4open);
    FIELD4* patch = rc == 0 ? d4field(data, "PATCH_VER") : nullptr;
    if (rc == 0 && !patch) {
        error4set(engine_, 0);
        rc = -1;
    }
    // The new record starts as a copy of the last one.
    if (rc == 0)
        rc = EngineResult(d4bottom(data));
    if (rc == 0)
        rc = EngineResult(d4appendStart(data, 0));
    if (rc == 0) {
        f4assignLong(patch, 1);
        rc = EngineResult(d4append(data));
    }
    if (data) {
        const int closed = d4close(data);
        if (rc == 0)
            rc = closed;
    }
    return rc;
}

#include "model/testing/TestAmbryx.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace modeltest {

namespace {

std::string LowerExtension(const std::filesystem::path& file)
{
    std::string extension = file.extension().string();
    if (!extension.empty())
        extension.erase(0, 1);
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

// The record form of the path ("root\a\b") as a file-system path.
std::filesystem::path FileSystemPath(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

} // namespace

bool TestAmbryxServices::EnumerateImageFolders(const std::string& path, Table<ImageFolder>* folders,
                                               std::int32_t parentIndex)
{
    std::vector<std::filesystem::directory_entry> children;
    std::error_code error;
    for (const auto& child : std::filesystem::directory_iterator(FileSystemPath(path), error))
        children.push_back(child);
    std::sort(children.begin(), children.end());
    bool pictures = false;
    for (const auto& child : children)
        if (!child.is_directory() && pictureExtensions.count(LowerExtension(child.path())))
            pictures = true;
    const std::int32_t depth = (*folders)[parentIndex]->depth + 1;
    for (const auto& child : children) {
        if (!child.is_directory())
            continue;
        const std::string name = child.path().filename().string();
        folders->Add(new ImageFolder(name.c_str(), path.c_str(), parentIndex, depth));
        const std::int32_t index = folders->GetCount() - 1;
        if (EnumerateImageFolders(path + "\\" + name, folders, index)) {
            (*folders)[index]->hasPictures = 1;
            pictures = true;
        }
    }
    return pictures;
}

int TestAmbryxServices::CountSelectedFolders(std::vector<std::int32_t>* selected, DiscIndex* index)
{
    selected->clear();
    Table<ImageFolder>& folders = index->folders;
    for (std::int32_t i = 0; i < folders.GetCount(); ++i)
        folders[i]->inCatalogue = 0;
    for (std::int32_t i = 0; i < folders.GetCount(); ++i) {
        if (folders[i]->selected != 1)
            continue;
        selected->push_back(i);
        for (std::int32_t at = i, steps = 0; steps <= folders.GetCount(); ++steps) {
            folders[at]->inCatalogue = 1;
            if (at == 0)
                break;
            at = folders[at]->parentIndex;
        }
    }
    if (folders.GetCount() > 0)
        folders[0]->inCatalogue = 1;
    return static_cast<int>(selected->size());
}

bool TestAmbryxServices::SpecifyFolders(HWND, DiscIndex* index)
{
    ++choices;
    return chooser ? chooser(index) : true;
}

void TestAmbryxServices::ImportDescriptions(CDataManagerContext*, HWND, const std::vector<std::string>& folders,
                                            const std::string& discName, const std::string& driveRoot,
                                            ProgressDialog*)
{
    descriptionImports.push_back({folders, discName, driveRoot});
}

} // namespace modeltest

#include "browser/filelist/tests/FileListTestSupport.h"

#include <QAction>
#include <QMenu>

#include <filesystem>

namespace filelisttest {

UINT TestController::TrackDropMenu(QMenu& menu, UINT defaultCommand, HWND, POINT)
{
    menuItems.clear();
    for (QAction* action : menu.actions())
        if (!action->isSeparator())
            menuItems.push_back(action->data().toUInt());
    menuDefault = menu.defaultAction() ? menu.defaultAction()->data().toUInt() : 0;
    EXPECT_EQ(menuDefault, defaultCommand);
    return menuChoice;
}

namespace {

void CollectIds(QMenu& menu, std::vector<UINT>& ids)
{
    for (QAction* action : menu.actions()) {
        if (action->menu())
            CollectIds(*action->menu(), ids);
        else if (!action->isSeparator())
            ids.push_back(action->data().toUInt());
    }
}

} // namespace

// The chosen item triggers, as a menu's own choice does.
static QAction* FindItem(QMenu& menu, UINT id)
{
    for (QAction* action : menu.actions()) {
        QAction* found = action->menu() ? FindItem(*action->menu(), id) : action;
        if (found && !found->isSeparator() && found->data().toUInt() == id)
            return found;
    }
    return nullptr;
}

UINT TestController::TrackContextMenu(QMenu& menu, POINT screen)
{
    contextMenus.emplace_back();
    CollectIds(menu, contextMenus.back());
    contextMenuPlaces.push_back(screen);
    if (QAction* chosen = contextChoice ? FindItem(menu, contextChoice) : nullptr)
        chosen->trigger();
    return contextChoice;
}

void FileListTest::SetUpTestSuite()
{
    uitest::TestApplication();
    ThreadLib::Initialize();
}

void FileListTest::SetUp()
{
    plugIns_.AddDecoderFormat("jpg", 4);
    volumesScope_ = std::make_unique<modeltest::VolumesScope>(&volumes_);
    model_ = std::make_unique<modeltest::FolderModelScope>(&plugIns_);
    context_ = std::make_unique<browsertest::ProducerContext>();
    browser_ = std::make_unique<browsertest::RecordingBrowser>(context_.get());
    list_ = std::make_unique<FakeListCtrl>();
    controller_ = std::make_unique<TestController>(browser_.get(), 0);
    controller_->SetListCtrl(list_.get());
}

void FileListTest::TearDown()
{
    controller_.reset();
    list_.reset();
    browser_.reset();
    context_.reset();
    model_.reset();
    volumesScope_.reset();
}

std::string FileListTest::WriteFile(const std::string& name, const std::string& text)
{
    std::ofstream(dir_.file(name), std::ios::binary) << text;
    return dir_.file(name);
}

std::string FileListTest::MakeFolder(const std::string& name)
{
    std::filesystem::create_directories(dir_.file(name));
    return dir_.file(name);
}

void FileListTest::ListFiles(int n)
{
    std::vector<std::string> paths;
    for (int i = 0; i < n; ++i) {
        const std::string number = std::to_string(1000 + i).substr(1);
        paths.push_back(WriteFile("f" + number + ".jpg"));
    }
    List(paths);
}

void FileListTest::List(const std::vector<std::string>& paths)
{
    paths_ = paths;
    CDirRefTable entries;
    for (const std::string& path : paths)
        entries.Add(Entry(path));
    controller_->SetEntries(entries);
    list_->count = static_cast<int>(paths.size());
}

} // namespace filelisttest

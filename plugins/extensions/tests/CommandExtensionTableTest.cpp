// The command-extension host: identifiers, placement, enable conditions, running a command
// and the services the test plug-in calls back.

#include "plugins/extensions/CommandExtensionTable.h"

#include "core/DBNotificationHandlers.h"
#include "core/ProgressDialog.h"
#include "model/DirEntry.h"
#include "model/FolderFactory.h"
#include "model/testing/TestContext.h"
#include "platform/ui/Dialogs.h"
#include "plugins/extensions/ExtensionServices.h"
#include "plugins/extensions/tests/ExtensionTestSupport.h"
#include "testsupport/Tools.h"

#include <QMessageBox>

#include <algorithm>
#include <fstream>

namespace {

using namespace extensiontest;

class CommandTable : public ExtensionTest {
protected:
    // A portable pixmap of the size, as the Netpbm decoder reads it.
    std::string MakePnm(const std::string& name, int width, int height)
    {
        const std::string path = folder_.file(name);
        std::ofstream out(path, std::ios::binary);
        out << "P6\n" << width << " " << height << "\n255\n";
        for (int i = 0; i < width * height; ++i)
            out.put(static_cast<char>(i % 251)).put(static_cast<char>(i % 13 * 19)).put(static_cast<char>(90));
        return path;
    }

    std::vector<std::string> Ids(const CommandExtensionTable& table)
    {
        std::vector<std::string> ids;
        for (int i = 0; i < table.GetCount(); ++i)
            ids.push_back(std::to_string(table.GetAt(i)->commandId) + " " + table.GetAt(i)->plugIn->GetFileName() +
                          " " + std::to_string(table.GetAt(i)->commandIndex));
        return ids;
    }
};

TEST_F(CommandTable, KnownModulesTakeTheirRowsIdAndOthersCountOnFrom2548)
{
    PlugInManager& manager = Start({"CX_Postbox", "CX_Twin"}, {{"CX_Twin", "CX_Other.zpm"}});
    CommandExtensionTable table(manager);
    table.Build();
    EXPECT_EQ(Ids(table), (std::vector<std::string>{"2548 CX_Other.zpm 0", "2549 CX_Other.zpm 1",
                                                     "2071 CX_Postbox.zpm 0", "2071 CX_Postbox.zpm 1",
                                                     "2552 CX_Twin.zpm 0", "2553 CX_Twin.zpm 1"}));
    EXPECT_EQ(table.FindById(2071)->commandIndex, 0) << "the first of the two";
    EXPECT_EQ(table.CountUnknown(), 4);
    EXPECT_EQ(table.GetMenuText(*table.FindById(2553)), "CX_Twin short");
    EXPECT_EQ(table.GetCommandRecord(2552)->iconIndex, 3u);
    EXPECT_EQ(table.FindById(2552)->placement, 2);
    EXPECT_EQ(table.FindById(2553)->placement, 1) << "short form: no placement flags";
    EXPECT_TRUE(table.HasCommand("cx_postbox.ZPM", 1));
    EXPECT_FALSE(table.HasCommand("CX_Postbox.zpm", 2));
    EXPECT_TRUE(CommandExtensionTable::IsFixedId(2397));
    EXPECT_FALSE(CommandExtensionTable::IsFixedId(2548));
    EXPECT_EQ(CommandExtensionTable::GetFixedId("/some/where/CX_POSTBOX.zpm"), 2071u);
    EXPECT_EQ(CommandExtensionTable::GetFixedId("CX_Twin.zpm"), 0u);
    // Every known row but the mail command's leaves its menu.
    std::vector<UINT> missing;
    for (const KnownCommandPlugIn& row : table.MissingKnownRows())
        missing.push_back(row.commandId);
    EXPECT_EQ(missing, (std::vector<UINT>{2070, 2073, 2069, 2072, 2066, 2074, 2397}));

    // A disabled plug-in brings no commands into a table built afterwards.
    Command(manager, "CX_Other.zpm")->SetEnabled(false);
    table.Build();
    EXPECT_EQ(table.GetAt(2)->commandId, 2550);
}

TEST(CommandPlacement, FollowsTheFlagsByTheirPrecedence)
{
    struct Case {
        std::uint32_t flags;
        int placement;
    } cases[] = {{0, 1},    {0x30, 1}, {0x10, 1}, {0x20, 1}, {0x08, 1}, {0x0C, 1}, {0x04, 2},
                 {0x07, 2}, {0x03, 1}, {0x01, 1}, {0x02, 1}, {0x40, 0}, {0x80, 0}, {0x34, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(PlacementOfFlags(c.flags), c.placement) << std::hex << c.flags;
}

TEST(CommandEnable, ConditionsAgainstSelections)
{
    CommandSelection none;
    CommandSelection onePicture;
    onePicture.count = 1;
    onePicture.someFile = true;
    onePicture.someRealItem = true;
    onePicture.imageTypes = {0x504E47};
    CommandSelection twoPictures = onePicture;
    twoPictures.count = 2;
    twoPictures.imageTypes = {0x504E47, 0x4A5047};
    CommandSelection folder;
    folder.count = 1;
    folder.someFolder = true;
    folder.someRealItem = true;
    folder.imageTypes = {0};
    CommandSelection root = folder;
    root.someRoot = true;
    CommandSelection readOnly = onePicture;
    readOnly.someReadOnly = true;
    CommandSelection inArchive = onePicture;
    inArchive.someRealItem = false;
    CommandSelection plainless = onePicture;
    plainless.someNotPlainPicture = true;
    CommandSelection unwritable = onePicture;
    unwritable.someNotEncodable = true;

    struct Case {
        std::uint32_t enable;
        const CommandSelection& selection;
        bool enabled;
    } cases[] = {
        {0, none, false},           {0, onePicture, true},         {0x400, none, true},
        {0x403, none, true},        {0x403, onePicture, false},    {0x403, twoPictures, false},
        {0x001, onePicture, false}, {0x001, twoPictures, true},    {0x002, twoPictures, false},
        {0x002, onePicture, true},  {0x004, onePicture, false},    {0x004, folder, true},
        {0x008, plainless, false},  {0x008, onePicture, true},     {0x010, folder, false},
        {0x020, root, false},       {0x020, folder, true},         {0x040, readOnly, false},
        {0x080, inArchive, false},  {0x080, onePicture, true},     {0x200, unwritable, false},
        {0x100, onePicture, true},  {0x100, twoPictures, false},   {0x100, none, false},
    };
    CxpCommandRecord record{};
    record.imageTypes[0] = 0x504E47;
    for (const Case& c : cases) {
        record.enable = c.enable;
        EXPECT_EQ(IsCommandEnabled(record, c.selection), c.enabled)
            << std::hex << c.enable << " with " << std::dec << c.selection.count << " items";
    }
}

// Commands run on entries of a test context, through the folder model.
class CommandRun : public CommandTable {
protected:
    void SetUp() override
    {
        CommandTable::SetUp();
        Start({"CX_Twin"}, {}, LVX_FAMILY_COMMAND | LVX_FAMILY_DECODER | LVX_FAMILY_ENCODER,
              {LUMVEX_NETPBM_MODULE, LUMVEX_QORSTD_MODULE});
        plugIns_ = std::make_unique<FolderModelPlugIns>(manager_.get());
        scope_ = std::make_unique<modeltest::FolderModelScope>(plugIns_.get());
        context_ = std::make_unique<modeltest::TestDataManagerContext>();
        table_ = std::make_unique<CommandExtensionTable>(*manager_);
        table_->Build();
        SetMessageBoxHook([this](QMessageBox& box) {
            boxes_.push_back(box.text().toStdString());
            return static_cast<int>(QMessageBox::Ok);
        });
    }
    void TearDown() override
    {
        SetMessageBoxHook({});
        table_.reset();
        entries_.RemoveAll();
        context_.reset();
        scope_.reset();
        plugIns_.reset();
        manager_->Shutdown();
        CommandTable::TearDown();
    }

    void Select(std::initializer_list<std::string> paths)
    {
        entries_.RemoveAll();
        for (const std::string& path : paths)
            entries_.Add(context_->GetEntry(path));
    }

    CX_PlugIn* Twin() { return Command(*manager_, "CX_Twin.zpm"); }

    std::unique_ptr<FolderModelPlugIns> plugIns_;
    std::unique_ptr<modeltest::FolderModelScope> scope_;
    std::unique_ptr<modeltest::TestDataManagerContext> context_;
    std::unique_ptr<CommandExtensionTable> table_;
    CDirRefTable entries_;
    std::vector<std::string> boxes_;
};

TEST_F(CommandRun, FileRecordsCarryFlagsAndPathsInSelectionOrder)
{
    const std::string picture = MakePnm("b.ppm", 4, 3);
    const std::string text = folder_.file("a.txt");
    std::ofstream(text) << "text";
    std::filesystem::create_directory(folder_.file("sub"));
    Select({picture, text, folder_.file("sub")});
    TakeLog();
    EXPECT_EQ(table_->RunCommand(nullptr, entries_, 2549, nullptr), 0);
    std::vector<std::string> report = TakeReport();
    ASSERT_EQ(report.size(), 4u);
    EXPECT_EQ(report[0], "invoke 2047 command 1 files 3 owner null");
    // A file, and a picture when the entry knows its decoder.
    EXPECT_EQ(std::stoi(report[1].substr(5)) & ~LVX_CX_ENTRY_PICTURE, LVX_CX_ENTRY_FILE) << report[1];
    EXPECT_NE(report[1].find(" " + picture), std::string::npos);
    EXPECT_EQ(report[2], "file 4 0 " + text);
    EXPECT_EQ(report[3].substr(0, 7), "file 16");
    // Loaded for the command, and unloaded when its use ended.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"CX_Twin init", "CX_Twin free"}));
    EXPECT_FALSE(Twin()->IsLoaded());
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(CommandRun, AnswersResultBitsAndShowsOnlyRealFailures)
{
    Select({MakePnm("a.ppm", 2, 2)});
    struct Case {
        const char* answer;
        const char* value;
        int result;
        std::size_t boxes;
    } cases[] = {{"0", "7", 3, 0}, {"0", "1", 1, 0}, {"0", "0", 0, 0}, {"-11", "3", 0, 0}, {"-5", "3", 0, 1}};
    for (const Case& c : cases) {
        EnvScope answer("LUMVEX_TEST_ANSWER", c.answer);
        EnvScope value("LUMVEX_TEST_RESULT_VALUE", c.value);
        boxes_.clear();
        EXPECT_EQ(table_->RunCommand(nullptr, entries_, 2548, nullptr), c.result) << c.answer << " " << c.value;
        EXPECT_EQ(boxes_.size(), c.boxes) << c.answer;
    }
    EXPECT_EQ(table_->RunCommand(nullptr, entries_, 2600, nullptr), 0) << "no such command";
    TakeReport();
    EXPECT_EQ(table_->RunByFileName(nullptr, entries_, "cx_twin.zpm", nullptr), 0);
    EXPECT_EQ(TakeReport().front(), "invoke 2047 command 0 files 1 owner null") << "the module's first command";
}

TEST_F(CommandRun, ACancelledProgressDialogCallsNoPlugIn)
{
    Select({MakePnm("a.ppm", 2, 2), MakePnm("b.ppm", 2, 2)});
    table_->SetProgressObserver([](ProgressDialog& dialog, int index) {
        if (index == 1)
            dialog.Cancel();
    });
    EnvScope value("LUMVEX_TEST_RESULT_VALUE", "1");
    EXPECT_EQ(table_->RunCommand(nullptr, entries_, 2548, nullptr), 0);
    EXPECT_TRUE(TakeReport().empty());
    EXPECT_FALSE(Twin()->IsLoaded());
}

TEST_F(CommandTable, TheFirstCommandsShortcutFlagKeepsLinksAsTheyAre)
{
    const std::string picture = MakePnm("a.ppm", 2, 2);
    const std::string link = folder_.file("link.ppm");
    std::filesystem::create_symlink(picture, link);
    for (const char* asTheyAre : {"0", "1"}) {
        SCOPED_TRACE(asTheyAre);
        // The flag is part of the description, read when the plug-in is described.
        EnvScope flag("LUMVEX_TEST_SHORTCUTS_AS_THEY_ARE", asTheyAre);
        Start({"CX_Twin"}, {}, LVX_FAMILY_COMMAND);
        {
            FolderModelPlugIns plugIns(manager_.get());
            modeltest::FolderModelScope scope(&plugIns);
            modeltest::TestDataManagerContext context;
            CommandExtensionTable table(*manager_);
            table.Build();
            CDirRefTable entries;
            entries.Add(context.GetEntry(link));
            TakeReport();
            table.RunCommand(nullptr, entries, 2549, nullptr);
            entries.RemoveAll();
        }
        std::vector<std::string> report = TakeReport();
        ASSERT_EQ(report.size(), 2u);
        const std::string expected = asTheyAre[0] == '1' ? link : picture;
        EXPECT_EQ(report[1].substr(report[1].size() - expected.size()), expected) << report[1];
        manager_->Shutdown();
        manager_.reset();
        std::filesystem::remove(plugIns_.file("CX_Twin.zpm"));
    }
}

TEST_F(CommandRun, ThePlugInsServiceCallsAreAnswered)
{
    const std::string picture = MakePnm("picture.ppm", 200, 100);
    const std::string output = folder_.file("written.png");
    Select({picture});
    EnvScope services("LUMVEX_TEST_RUN_SERVICES", "1");
    EnvScope target("LUMVEX_TEST_OUTPUT", output);
    table_->RunCommand(nullptr, entries_, 2548, nullptr);
    std::vector<std::string> report = TakeReport();
    auto line = [&](const std::string& head) {
        auto it = std::find_if(report.begin(), report.end(),
                               [&](const std::string& l) { return l.rfind(head + " ", 0) == 0; });
        return it == report.end() ? std::string("missing") : it->substr(head.size() + 1);
    };
    EXPECT_EQ(line("imageInfo"), "0 200x100 pages 1 bpp 24");
    EXPECT_EQ(line("pageInfo"), "0 200x100");
    EXPECT_EQ(line("missingPage"), "-8");
    EXPECT_EQ(line("unreadable"), "-7");
    EXPECT_EQ(line("decode"), "0 100x50");
    EXPECT_EQ(line("encode"), "0");
    EXPECT_EQ(testsupport::RunTool({"identify", "-format", "%m %wx%h", output}, "", folder_.file("identify.txt")),
              "PNG 100x50");
    EXPECT_NE(line("formats").find(" PNG"), std::string::npos) << line("formats");
    EXPECT_EQ(line("formats").substr(0, 2), "0 ");
    EXPECT_EQ(line("nullCount"), "-3");
    EXPECT_EQ(line("noEncoder"), "-10");
    EXPECT_EQ(line("getProperty"), "-13");
    EXPECT_EQ(line("unterminated"), "-3");
    EXPECT_EQ(line("setProperty"), "-14");
    EXPECT_EQ(line("choose"), "-1") << "no browser, no select-items dialog";
}

// The choose-items service runs the program's select-items dialog for the command's browser
// and hands its answer and chosen paths back to the plug-in.
TEST_F(CommandRun, ChoosingItemsRunsTheProgramsDialogForTheCommandsBrowser)
{
    const std::string picture = MakePnm("picture.ppm", 20, 10);
    Select({picture});
    EnvScope services("LUMVEX_TEST_RUN_SERVICES", "1");
    struct Owner : IBrowser {
        HWND GetFrameWndFromIBrowser() override { return nullptr; }
    } owner;
    IBrowser* asked = nullptr;
    std::string title;
    uint32_t flags = 0;
    int32_t answer = 0;
    extensions::SetChooseItemsDialog([&](IBrowser* browser, CxChooseRequest* request) {
        asked = browser;
        title = request->title ? request->title : "";
        flags = request->applyFilter && request->filter ? request->filter->flags : 0;
        if (answer == 0)
            request->result = extensions::MakePathList({"/a.jpg", "/b c.jpg"});
        return answer;
    });
    auto choice = [&] {
        for (const std::string& l : TakeReport())
            if (l.rfind("choose ", 0) == 0)
                return l.substr(7);
        return std::string("missing");
    };
    table_->RunCommand(nullptr, entries_, 2548, &owner);
    EXPECT_EQ(choice(), "0 /a.jpg /b c.jpg");
    EXPECT_EQ(asked, &owner);
    EXPECT_EQ(title, "Pick");
    EXPECT_EQ(flags, static_cast<uint32_t>(LVX_CX_CHOOSE_NO_FOLDERS));
    answer = -6;
    table_->RunCommand(nullptr, entries_, 2548, &owner);
    EXPECT_EQ(choice(), "-6");
    extensions::SetChooseItemsDialog({});
    table_->RunCommand(nullptr, entries_, 2548, &owner);
    EXPECT_EQ(choice(), "-1");
}

} // namespace

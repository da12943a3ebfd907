#include "ModelTestSupport.h"

#include "imaging/Dib.h"
#include "model/EntryClipboard.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/Tools.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QProcess>
#include <QUrl>

#include <cstdlib>
#include <filesystem>

class EntryClipboard : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        uitest::TestApplication();
    }
    void TearDown() override
    {
        QGuiApplication::clipboard()->clear();
        ModelTest::TearDown();
    }
    CDirRefTable Entries(const std::vector<std::string>& names)
    {
        CDirRefTable table;
        for (const std::string& name : names)
            table.Add(Context().GetEntry(WriteFile(name)));
        return table;
    }
    static std::vector<std::string> Paths(const QList<QUrl>& urls)
    {
        std::vector<std::string> paths;
        for (const QUrl& url : urls)
            paths.push_back(url.toLocalFile().toStdString());
        return paths;
    }
    static QString Type(const char* mime) { return QString::fromLatin1(mime); }
};

TEST_F(EntryClipboard, DragDataHoldsItsOwnEntriesAndOffersOnlyTheFiles)
{
    auto data = std::make_unique<DirEntriesDataObject>();
    {
        CDirRefTable entries = Entries({"a b.jpg", "c#.jpg"});
        EXPECT_EQ(data->SetEntries(entries), 1);
    } // the drag source's table is gone; the data still reads live entries
    EXPECT_EQ(data->GetAllowedEffects(), DWORD{DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK});
    EXPECT_EQ(DropActionsOfEffects(DROPEFFECT_COPY | DROPEFFECT_LINK), Qt::CopyAction | Qt::LinkAction);
    EXPECT_EQ(data->formats(), QStringList{Type(kUriListMime)});
    EXPECT_TRUE(data->hasUrls());
    EXPECT_EQ(Paths(data->urls()), (std::vector<std::string>{Path("a b.jpg"), Path("c#.jpg")}));
    EXPECT_FALSE(data->hasFormat(Type(kFilesToCategoryMime))) << "not offered";
    QMimeData plain;
    plain.setData(Type(kUriListMime), data->data(Type(kFilesToCategoryMime)));
    EXPECT_EQ(Paths(plain.urls()).size(), 2u) << "yet rendered when asked";
    EXPECT_TRUE(data->data(Type(kGnomeCopiedFilesMime)).isEmpty());

    DirEntriesDataObject empty;
    EXPECT_EQ(empty.SetEntries(CDirRefTable()), 0);
    EXPECT_EQ(empty.GetAllowedEffects(), 0u);
}

TEST_F(EntryClipboard, CopyAndCutPutEveryFormatAndReadBackTheSamePaths)
{
    for (bool cut : {false, true}) {
        ASSERT_TRUE(PlaceEntriesOnClipboard(Entries({"one.jpg", "quote\"<x>.jpg"}), cut, true, nullptr));
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        ASSERT_NE(data, nullptr);
        for (const char* type : {kUriListMime, kPlainTextMime, kHtmlMime, kGnomeCopiedFilesMime,
                                 kKdeCutSelectionMime, kFilesToCategoryMime})
            EXPECT_TRUE(data->hasFormat(Type(type))) << type;
        EXPECT_EQ(data->data(Type(kGnomeCopiedFilesMime)).split('\n').front(), cut ? "cut" : "copy");
        EXPECT_EQ(data->data(Type(kKdeCutSelectionMime)), cut ? "1" : "0");
        EXPECT_EQ(data->text().toStdString(), Path("one.jpg") + "\n" + Path("quote\"<x>.jpg"));
        const std::string html = data->html().toStdString();
        EXPECT_EQ(html.find("<x>"), std::string::npos) << html;
        EXPECT_EQ(html.find("quote\""), std::string::npos) << html;

        DropDataReader reader;
        reader.ReadFormats(data);
        ASSERT_TRUE(reader.CollectEntries(true, false));
        EXPECT_EQ(reader.GetFiles(), (std::vector<std::string>{Path("one.jpg"), Path("quote\"<x>.jpg")}));
        DWORD effect = 0;
        ASSERT_TRUE(reader.GetPreferredDropEffect(&effect));
        EXPECT_EQ(effect, cut ? DWORD{DROPEFFECT_MOVE} : DWORD{DROPEFFECT_COPY});
    }
    ASSERT_TRUE(PlaceEntriesOnClipboard(Entries({"pane.jpg"}), false, false, nullptr));
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasHtml()) << "the folder pane offers no HTML";
    EXPECT_FALSE(PlaceEntriesOnClipboard(CDirRefTable(), false, true, nullptr));
}

TEST_F(EntryClipboard, ReaderTakesLocalFilesFromEachDesktopsForm)
{
    const QByteArray a = QUrl::fromLocalFile(QString::fromStdString(Path("a.jpg"))).toEncoded();
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, QByteArray>> formats;
        bool category;
        std::vector<std::string> files;
        int effect; // -1: none
    } cases[] = {
        {"a uri list with comments and web addresses",
         {{kUriListMime, "# comment\r\nhttp://example.com/x.jpg\r\n" + a + "\r\n"}}, false, {Path("a.jpg")}, -1},
        {"a file manager's cut", {{kUriListMime, a}, {kKdeCutSelectionMime, "1"}}, false, {Path("a.jpg")}, 2},
        {"gnome's copy without a uri list", {{kGnomeCopiedFilesMime, "copy\n" + a}}, false, {Path("a.jpg")}, 1},
        {"the category format when asked",
         {{kUriListMime, "file:///elsewhere.jpg"}, {kFilesToCategoryMime, a}}, true, {Path("a.jpg")}, -1},
        {"the category format unasked",
         {{kUriListMime, "file:///elsewhere.jpg"}, {kFilesToCategoryMime, a}}, false, {"/elsewhere.jpg"}, -1},
        {"only web addresses", {{kUriListMime, "https://example.com/"}}, false, {}, -1},
        // Paths another program cannot mean here: paste would copy (or on a cut move) them.
        {"another host's path, a zero byte, a relative path",
         {{kUriListMime, "file://otherhost/etc/passwd\r\nfile:///tmp/a%00b.jpg\r\nfile:a.jpg\r\n" + a}},
         false,
         {Path("a.jpg")},
         -1},
        {"the same in gnome's cut", {{kGnomeCopiedFilesMime, "cut\nfile://otherhost/etc/passwd\nfile:a.jpg"}}, false,
         {}, 2},
    };
    for (const Case& c : cases) {
        QMimeData data;
        for (const auto& [type, bytes] : c.formats)
            data.setData(Type(type), bytes);
        DropDataReader reader;
        reader.ReadFormats(&data);
        EXPECT_EQ(reader.CollectEntries(true, c.category), !c.files.empty()) << c.what;
        EXPECT_EQ(reader.GetFiles(), c.files) << c.what;
        DWORD effect = 0;
        EXPECT_EQ(reader.GetPreferredDropEffect(&effect), c.effect >= 0) << c.what;
        if (c.effect >= 0) {
            EXPECT_EQ(effect, static_cast<DWORD>(c.effect)) << c.what;
        }
    }
}

TEST_F(EntryClipboard, CanPasteAnswersForFilesTheCategoryDropAndPictures)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    EXPECT_FALSE(CanPasteFromClipboard(false));

    PlaceEntriesOnClipboard(Entries({"a.jpg"}), false, false, nullptr);
    EXPECT_TRUE(CanPasteFromClipboard(true));

    auto* drop = new QMimeData;
    drop->setData(Type(kCategoryDropMime), QByteArray());
    clipboard->setMimeData(drop);
    EXPECT_TRUE(CanPasteFromClipboard(true));

    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    clipboard->setImage(picture);
    EXPECT_FALSE(CanPasteFromClipboard(true)) << "a picture is no entry";
    EXPECT_TRUE(CanPasteFromClipboard(false));
}

// ---- On a real X server: what other programs see of the clipboard

namespace {

constexpr const char* kX11ChildVariable = "LUMVEX_CLIPBOARD_X11_CHILD";

// Runs xclip with the arguments while the event loop serves the clipboard; its output.
std::string Xclip(const QStringList& arguments)
{
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), arguments);
    if (!xclip.waitForStarted(5000))
        return "(xclip did not start)";
    QElapsedTimer clock;
    clock.start();
    while (!xclip.waitForFinished(10) && clock.elapsed() < 10000)
        QCoreApplication::processEvents();
    return xclip.readAllStandardOutput().toStdString();
}

} // namespace

// The parent: runs the child case below on a virtual X server of its own.
TEST(EntryClipboardOnX11, OtherProgramsSeeTheFormatsAndThePaths)
{
    if (getenv(kX11ChildVariable))
        GTEST_SKIP() << "the child runs the other case";
    if (testsupport::RunToolAnswer({"sh", "-c", "command -v xvfb-run && command -v xclip"}).status != 0)
        GTEST_SKIP() << "xvfb-run or xclip is missing";
    setenv(kX11ChildVariable, "1", 1);
    // The X libraries keep caches until the process ends, which the leak checker would count.
    const char* asan = getenv("ASAN_OPTIONS");
    const std::string oldAsan = asan ? asan : "";
    setenv("ASAN_OPTIONS", (oldAsan + ":detect_leaks=0").c_str(), 1);
    const testsupport::ToolAnswer child = testsupport::RunToolAnswer(
        {"xvfb-run", "-a", std::filesystem::read_symlink("/proc/self/exe").string(),
         "--gtest_filter=EntryClipboardOnX11Child.*"});
    unsetenv(kX11ChildVariable);
    if (asan)
        setenv("ASAN_OPTIONS", oldAsan.c_str(), 1);
    else
        unsetenv("ASAN_OPTIONS");
    EXPECT_EQ(child.status, 0) << child.output;
    EXPECT_NE(child.output.find("[  PASSED  ] 1 test"), std::string::npos) << child.output;
}

class EntryClipboardOnX11Child : public ModelTest {};

TEST_F(EntryClipboardOnX11Child, XclipListsTheFormatsAndReadsBackThePaths)
{
    if (!getenv(kX11ChildVariable))
        GTEST_SKIP() << "runs only under its parent, on a virtual X server";
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    static int argc = 1;
    static char name[] = "lumvex-clipboard";
    static char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));

    CDirRefTable entries;
    entries.Add(Context().GetEntry(WriteFile("one.jpg")));
    entries.Add(Context().GetEntry(WriteFile("two words.jpg")));
    ASSERT_TRUE(PlaceEntriesOnClipboard(entries, true, true, nullptr));
    const std::string targets = Xclip({"-o", "-selection", "clipboard", "-t", "TARGETS"});
    for (const char* type : {kUriListMime, kPlainTextMime, kHtmlMime, kGnomeCopiedFilesMime, kKdeCutSelectionMime,
                             kFilesToCategoryMime})
        EXPECT_NE(targets.find(type), std::string::npos) << type << " in " << targets;
    const std::string marked = Xclip({"-o", "-selection", "clipboard", "-t", kGnomeCopiedFilesMime});
    EXPECT_EQ(marked.substr(0, 4), "cut\n") << marked;
    const std::string text = Xclip({"-o", "-selection", "clipboard", "-t", kPlainTextMime});
    EXPECT_EQ(text, Path("one.jpg") + "\n" + Path("two words.jpg"));
    QMimeData list;
    list.setData(QString::fromLatin1(kUriListMime),
                 QByteArray::fromStdString(Xclip({"-o", "-selection", "clipboard", "-t", kUriListMime})));
    DropDataReader reader;
    reader.ReadFormats(&list);
    ASSERT_TRUE(reader.CollectEntries(true, false));
    EXPECT_EQ(reader.GetFiles(), (std::vector<std::string>{Path("one.jpg"), Path("two words.jpg")}));
    EXPECT_TRUE(CanPasteFromClipboard(true));
    QGuiApplication::clipboard()->clear();
}

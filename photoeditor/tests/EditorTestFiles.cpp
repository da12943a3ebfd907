#include "EditorTestFiles.h"

#include "platform/ui/Frame.h"
#include "plugins/host/PlugInManager.h"
#include "plugins/host/testing/TestPlugInManager.h"
#include "plugins/interface/LumvexPlugIn.h"
#include "writing/ImageWriter.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <vector>

namespace editortest {

TestPlugIns::TestPlugIns() : TestPlugIns({LUMVEX_QORSTD_MODULE}) {}

TestPlugIns::TestPlugIns(std::initializer_list<const char*> modules)
    : manager_(plugintest::StartPlugInManager(plugIns_.path(), journal_.path(), modules))
{
    if (manager_)
        manager_->ScanFolders(PlugInManager::kAllFamilies);
}

TestPlugIns::~TestPlugIns() = default;

Dib* MakePicture(int width, int height, int seed)
{
    Dib* dib = NewDib(width, height, 24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            BYTE* pixel = dib->Row(y) + x * 3;
            pixel[0] = static_cast<BYTE>(x * 5 + seed * 40);
            pixel[1] = static_cast<BYTE>(y * 3 + seed * 17);
            pixel[2] = static_cast<BYTE>((x + y) * seed);
        }
    return dib;
}

std::string WritePictureFile(PlugInManager& manager, const std::string& path, int width, int height, int seed,
                             int pages)
{
    if (pages <= 1) {
        std::unique_ptr<Dib, void (*)(Dib*)> picture(MakePicture(width, height, seed), DeleteDib);
        EXPECT_EQ(SaveDib(manager, picture.get(), QORSTD_FORMAT_BMP, nullptr, path.c_str(), nullptr, nullptr), 0);
        return path;
    }
    ImageWriter writer(manager);
    EXPECT_EQ(writer.Open(QORSTD_FORMAT_TIFF, path.c_str()), 0);
    for (int page = 0; page < pages; ++page) {
        std::unique_ptr<Dib, void (*)(Dib*)> picture(MakePicture(width, height, seed + page), DeleteDib);
        EncodeImageRecord record{};
        record.header = picture->header;
        record.bits = picture->bits;
        record.pixelFormat = picture->GetPixelFormat();
        EXPECT_EQ(writer.WritePage(page, 1, &record, nullptr, nullptr, nullptr), 0);
    }
    EXPECT_EQ(writer.Close(nullptr, nullptr, false), 0);
    return path;
}

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool SamePixels(const Dib& a, const Dib& b)
{
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
        return false;
    for (LONG y = 0; y < a.GetHeight(); ++y)
        for (LONG x = 0; x < a.GetWidth(); ++x)
            if (a.GetPixel(x, y) != b.GetPixel(x, y))
                return false;
    return true;
}

QString MenuPathText(const QAction& item)
{
    static const QRegularExpression mnemonic(QStringLiteral(R"(\(&.\))"));
    return item.text().section('\t', 0, 0).remove(mnemonic).remove('&');
}

QAction* MenuItem(CommandFrame& frame, std::initializer_list<const char*> path)
{
    QList<QAction*> items = frame.menuBar()->actions();
    std::vector<QMenu*> opened;
    QAction* found = nullptr;
    for (const char* title : path) {
        found = nullptr;
        for (QAction* item : items)
            if (MenuPathText(*item) == QString::fromUtf8(title))
                found = item;
        if (!found || found->menu() == nullptr)
            break;
        QMenu* menu = found->menu();
        menu->popup(QPoint(0, 0)); // its items are brought up to date as it opens
        opened.push_back(menu);
        items = menu->actions();
    }
    for (auto menu = opened.rbegin(); menu != opened.rend(); ++menu)
        (*menu)->hide();
    if (!found || found->menu())
        ADD_FAILURE() << "no menu item at the end of " << *std::prev(path.end());
    return found && !found->menu() ? found : nullptr;
}

void TypeFileName(QFileDialog& dialog, const std::string& name)
{
    if (auto* files = dialog.findChild<QListView*>("listView"))
        files->clearSelection();
    auto* edit = dialog.findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(edit, nullptr);
    edit->setText(QString::fromStdString(name));
}

} // namespace editortest

#pragma once
// The properties pane's test fixture: the panes' folder model, a data-manager context with a
// metadata manager over an in-memory catalogue, a recording browser whose frame records
// commands, and a bar that answers the pages' questions with a selection the test sets.

#include "browser/panes/PropertyDialog.h"
#include "browser/panes/tests/PanesTestSupport.h"
#include "browser/testing/RecordingBrowser.h"
#include "core/OptionsPanes.h"
#include "datamanager/DataManagerContext.h"
#include "datamanager/metadata/MetadataManager.h"
#include "datamanager/metadata/tests/MetadataTestSupport.h"
#include "model/FolderFactory.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Window.h"
#include "plugins/host/Image.h"
#include "testsupport/Tools.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QObject>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace propstest {

// The pages' bar: the selection is the test's.
class TestBar : public IPropertyBar {
public:
    explicit TestBar(IBrowser* browser) : browser_(browser) {}
    const CDirRefTable& GetSelection() override { return selection; }
    IBrowser* GetBrowser() override { return browser_; }
    void NotifySelectionChanged(const CDirRefTable& entries, bool readOnly) override
    {
        ++changes;
        readOnlyChanges += readOnly ? 1 : 0;
    }
    void BrowseToFolder(const DirEntryRefCountPtr& folder, const CDirRefTable& select) override
    {
        browsed = folder ? folder->GetPath() : std::string();
    }
    void FocusBar() override { ++focused; }

    void Select(std::initializer_list<DirEntryRefCountPtr> entries)
    {
        selection = CDirRefTable();
        for (const DirEntryRefCountPtr& entry : entries)
            selection.Add(entry);
    }

    CDirRefTable selection;
    int changes = 0;
    int readOnlyChanges = 0;
    int focused = 0;
    std::string browsed;

private:
    IBrowser* browser_;
};

// The catalogue's fields of the EXIF tests: tag, type.
struct FieldType {
    int tag;
    int type;
};
inline const FieldType kFields[] = {
    {38, 6}, {39, 6}, {40, 6}, {47, 6}, {53, 6}, {54, 10}, {55, 10}, {58, 0}, {61, 4}, {62, 4},
    {65, 10}, {66, 10}, {68, 10}, {71, 8}, {73, 8}, {74, 10}, {100, 8},
};

// Orientation (41) and colour space (81) with their items: key, display text.
inline const std::pair<int, std::vector<std::pair<std::string, std::string>>> kCameraLists[] = {
    {41, {{"1", "上左"}, {"6", "右上"}, {"8", "左下"}}},
    {81, {{"1", "sRGB"}, {"65535", "未校準"}}},
};

class PropertiesTest : public panestest::FolderModelTest {
protected:
    // A decoder's format code: up to four characters, the first in the lowest byte.
    static DWORD FormatCode(const char* text)
    {
        DWORD code = 0;
        for (int i = 0; i < 4 && text[i]; ++i)
            code |= static_cast<DWORD>(static_cast<unsigned char>(text[i])) << (8 * i);
        return code;
    }

    static constexpr std::int64_t kKeywordList = 5022;

    void SetUp() override
    {
        StartModel({{"ppm", 0}, {"pgm", 0}, {"pbm", 0}, {"jpg", 0}, {"tif", 0}, {"mp3", 8}, {"avi", 4}});
        if (HasFatalFailure())
            return;
        metadataScope_ = std::make_unique<dmtest::MetadataContext>();
        dmtest::MetadataContext& metadata_ = *metadataScope_;
        dmtest::AddGroups(metadata_.catalogue);
        // The image-type list holds an item per format code of the test's decoders, keyed by
        // the code's number and showing the format's name, as the file-type registration adds it.
        metadata_.catalogue.SetField(28, 5028, 8, 900);
        for (const char* format : {"JPG", "TIFF", "PBM", "PGM", "PPM"})
            metadata_.catalogue.AddLookupItem(900, std::to_string(FormatCode(format)), std::string(format) + " Image");
        metadata_.plugIns.decoders.push_back(
            {"IDE_QORStd.zpm", true, {dmtest::Format("JPG", "JPEG Image", "JPG"), dmtest::Format("TIFF", "TIFF Image", "TIF")}});
        for (const FieldType& field : kFields) {
            const std::int64_t list = field.type == 8 ? 5000 + field.tag : 0;
            metadata_.catalogue.SetField(field.tag, 1000 + field.tag, field.type, list);
            if (list)
                for (const char* key : {"0", "1", "2", "5"})
                    metadata_.catalogue.AddLookupItem(list, key, std::string("item ") + key);
        }
        // Two enumerated camera fields with the catalogue's own items, and a resolution.
        for (const auto& [tag, items] : kCameraLists) {
            metadata_.catalogue.SetField(tag, 1000 + tag, 8, 5000 + tag);
            for (const auto& [key, text] : items)
                metadata_.catalogue.AddLookupItem(5000 + tag, key, text);
        }
        metadata_.catalogue.SetField(42, 1042, 10, 0);
        // The keywords: a list of items of the keyword list.
        metadata_.catalogue.SetField(22, 1022, 9, kKeywordList);
        metadata_.Manager();
        browser_ = std::make_unique<browsertest::RecordingBrowser>(&metadata_.context);
        frame_ = std::make_unique<QObject>();
        SetMessageProc(WindowHandle(frame_.get()), [this](Message& message) -> LRESULT {
            if (message.message == WM_COMMAND)
                commands.push_back(static_cast<UINT>(message.wParam));
            return 0;
        });
        browser_->SetFrame(WindowHandle(frame_.get()));
        bar_ = std::make_unique<TestBar>(browser_.get());
        SetMessageBoxHook([this](QMessageBox& box) {
            boxes.push_back(box.text().toStdString());
            return IDOK;
        });
    }

    void TearDown() override
    {
        SetMessageBoxHook({});
        host_.reset();
        bar_.reset();
        browser_.reset();
        frame_.reset();
        metadataScope_.reset();
        FolderModelTest::TearDown();
    }

    // A shown host window of width x height for the test's widgets.
    QWidget& Host(int width = 300, int height = 400)
    {
        host_ = std::make_unique<QWidget>();
        host_->resize(width, height);
        host_->show();
        return *host_;
    }

    DirEntryRefCountPtr Entry(const std::string& path) { return metadataScope_->context.GetEntry(path); }
    DataManager::CMetadataManager& Manager() { return metadataScope_->Manager(); }

    // A small JPEG picture made by ImageMagick, tagged by exiftool; its entry typed as a scan
    // would leave it.
    DirEntryRefCountPtr Jpeg(const std::string& name, const std::vector<std::string>& tags)
    {
        const std::string path = dir_.file(name);
        EXPECT_EQ(testsupport::RunToolAnswer({"convert", "-size", "16x12", "xc:#3366cc", path}).status, 0);
        if (!tags.empty()) {
            std::vector<std::string> exiftool = {"exiftool", "-q", "-overwrite_original"};
            exiftool.insert(exiftool.end(), tags.begin(), tags.end());
            exiftool.push_back(path);
            EXPECT_EQ(testsupport::RunToolAnswer(exiftool).status, 0);
        }
        return Typed(path);
    }

    // The entry of the file, told the format of its picture as a scan would.
    DirEntryRefCountPtr Typed(const std::string& path)
    {
        DirEntryRefCountPtr entry = Entry(path);
        Image image(*manager_, path.c_str());
        entry->SetImageType(image.GetFormatCode(), kSetCacheOnly);
        return entry;
    }

    // A Netpbm picture: "P4" black and white, "P5" grey, "P6" colour.
    std::string Netpbm(const std::string& name, const char* magic, int width, int height)
    {
        const std::string path = dir_.file(name);
        std::ofstream out(path, std::ios::binary);
        out << magic << "\n" << width << ' ' << height << "\n";
        const std::string kind = magic;
        if (kind == "P4") {
            out << std::string(static_cast<std::size_t>((width + 7) / 8 * height), '\x55');
        } else {
            out << "255\n";
            const int channels = kind == "P5" ? 1 : 3;
            out << std::string(static_cast<std::size_t>(width * height * channels), '\x40');
        }
        return path;
    }

    // exiftool's value of one tag (-s -s -s: the value alone).
    static std::string Exiftool(const std::string& tag, const std::string& path)
    {
        std::string output = testsupport::RunToolAnswer({"exiftool", "-s", "-s", "-s", "-" + tag, path}).output;
        while (!output.empty() && (output.back() == '\n' || output.back() == '\r'))
            output.pop_back();
        return output;
    }

    testsupport::TempDir dir_{"lumvex-props"};
    std::unique_ptr<dmtest::MetadataContext> metadataScope_;
    std::unique_ptr<browsertest::RecordingBrowser> browser_;
    std::unique_ptr<QObject> frame_;
    std::unique_ptr<TestBar> bar_;
    std::unique_ptr<QWidget> host_;
    std::vector<UINT> commands;
    std::vector<std::string> boxes;
};

} // namespace propstest

namespace propstest {

inline void Click(QWidget* widget, QPoint point, Qt::MouseButton button = Qt::LeftButton)
{
    const QPointF local(point);
    const QPointF global(widget->mapToGlobal(point));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, button, button, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, button, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

inline void MouseTo(QWidget* widget, QEvent::Type type, QPoint point, Qt::MouseButtons buttons)
{
    const QPointF local(point);
    QMouseEvent event(type, local, QPointF(widget->mapToGlobal(point)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

inline void Key(QWidget* widget, int key, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &release);
}

} // namespace propstest

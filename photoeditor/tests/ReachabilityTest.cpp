// Every command of the photo editor's window within a user's reach: the window is built as the
// program builds it, every command id its routing handles is found in its menus, keys, bars,
// context menus or task pane (or is named here with the place that reaches it), every id those
// offer is in the table, and each is run, by its key where it has one, on a small picture of
// three pages, where it must open a window, show a message or change what the user sees.

#include "EditorTestFiles.h"
#include "photoeditor/EditorWindows.h"
#include "photoeditor/RecentFiles.h"
#include "photoeditor/frame/EditorFrame.h"
#include "photoeditor/frame/EditorResources.h"
#include "photoeditor/frame/TaskPanel.h"

#include "comparator/addfile/AddFileBar.h"
#include "comparator/addfile/AddFileView.h"
#include "core/ProgramHelp.h"
#include "core/RegKey.h"
#include "editing/manager/EditMgr.h"
#include "editing/view/LayerView.h"
#include "editing/view/SelectionMask.h"
#include "imaging/Dib.h"
#include "photoeditor/Settings.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/Reachability.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QMenu>
#include <QMimeData>
#include <QToolBar>

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <sstream>

namespace {

// The state a command needs to do something on the case's picture.
enum class State {
    Picture,     // the first of three pages, 40 x 30 at 24 bits, saved as it is, the hand chosen
    Selection,   // a rectangle of it selected
    Floating,    // that rectangle lifted
    Modified,    // the picture changed since it was saved
    Undoable,    // a change to undo
    Redoable,    // a change undone
    Copied,      // a picture on the clipboard
    LastPage,    // the third page shown
    Palette,     // the picture in 256 colours
    Recent,      // another picture first in the recent list
    Zoomed,      // the picture at 4:1
    Items,       // two pictures in the image browser
    Selected,    // both selected
    Chosen,      // both selected and tagged, the second changed
    TwoWindows,  // a second window beside the first
    BarMenu,     // the main tool bar right-clicked
    LabelledBar, // the main tool bar, labelled under its buttons, right-clicked
};

enum class Shows {
    Window,  // a dialog, message box or window
    Change,  // the picture, selection, tool, page, zoom, bars, windows, clipboard or browser
    Outside, // a help or online-services page
    Nothing, // nothing here (the reason is in the row's place)
};

struct CommandRow {
    UINT first;
    UINT last;
    // Where a user meets it, "|" between places, the one run first; "only ..." names a place
    // outside the window's menus, keys, bars, context menus and task pane.
    const char* reach;
    State state;
    Shows shows;
    UINT run = 0; // the id of the range that is run; 0: the first
};

// Exit closes every window: it runs last.
const CommandRow kCommands[] = {
    {1062, 1062, "key Ctrl+N|menu 檔案(F)|bar 標準|pane File tasks", State::Picture, Shows::Window},
    {1065, 1065, "key Ctrl+O|menu 檔案(F)|bar 標準|pane File tasks", State::Picture, Shows::Window},
    {1022, 1022, "menu 檔案(F)", State::Picture, Shows::Change},
    {1079, 1079, "menu 檔案(F)", State::Modified, Shows::Window},
    {ID_PE_RECENT_FIRST, ID_PE_RECENT_LAST, "menu 檔案(F)", State::Recent, Shows::Change},
    {1081, 1081, "key Ctrl+S|menu 檔案(F)|bar 標準|pane File tasks", State::Modified, Shows::Change},
    {1082, 1082, "menu 檔案(F)", State::Picture, Shows::Window},
    {1191, 1191, "menu 檔案(F)", State::Chosen, Shows::Change},
    {1096, 1096, "menu 檔案(F)|pane File tasks", State::Picture, Shows::Window},
    {1124, 1124, "menu 檔案(F)|pane File tasks", State::Picture, Shows::Window},
    {1110, 1110, "key Ctrl+P|menu 檔案(F)|bar 標準|pane File tasks", State::Picture, Shows::Window},
    {1208, 1208, "menu 檔案(F)", State::Selected, Shows::Window},
    {1098, 1098, "key Ctrl+Z|menu 編輯(E)|bar 標準|context menu PictureMenu", State::Undoable, Shows::Change},
    {1077, 1077, "key Ctrl+Y|menu 編輯(E)|bar 標準|context menu PictureMenu", State::Redoable, Shows::Change},
    {1031, 1031, "key Ctrl+X|menu 編輯(E)|bar 標準|context menu PictureMenu", State::Selection, Shows::Change},
    {1027, 1027, "key Ctrl+C|menu 編輯(E)|bar 標準|context menu PictureMenu", State::Selection, Shows::Change},
    {1067, 1067, "key Ctrl+V|menu 編輯(E)|bar 標準|context menu PictureMenu|pane File tasks", State::Copied,
     Shows::Change},
    {1068, 1068, "menu 編輯(E)", State::Copied, Shows::Change},
    {1085, 1085, "key Ctrl+A|menu 編輯(E)", State::Picture, Shows::Change},
    {1087, 1087, "menu 編輯(E)", State::Selection, Shows::Change},
    {1086, 1086, "menu 編輯(E)", State::Selection, Shows::Change},
    {1048, 1048, "menu 編輯(E)", State::Selection, Shows::Change},
    {1116, 1116, "menu 編輯(E)", State::Floating, Shows::Window},
    {1083, 1083, "menu 工具(T)|bar 繪圖工具", State::Picture, Shows::Change},
    {1084, 1084, "menu 工具(T)|bar 繪圖工具", State::Picture, Shows::Change},
    {1176, 1176, "menu 工具(T)|bar 繪圖工具", State::Picture, Shows::Change},
    {1049, 1049, "menu 工具(T)|bar 繪圖工具", State::Picture, Shows::Change},
    {1056, 1056, "menu 工具(T)|bar 繪圖工具", State::Picture, Shows::Change},
    {1059, 1059, "menu 工具(T)|bar 繪圖工具", State::Picture, Shows::Change},
    {1070, 1070, "menu 工具(T)|bar 繪圖工具", State::Picture, Shows::Change},
    {1013, 1013, "menu 工具(T)|bar 繪圖工具", State::Picture, Shows::Change},
    {1054, 1054, "menu 工具(T)|bar 繪圖工具", State::Picture, Shows::Change},
    {1017, 1017, "menu 工具(T)|bar 繪圖工具", State::Picture, Shows::Change},
    {1033, 1033, "menu 工具(T)|bar 繪圖工具", State::Picture, Shows::Change},
    {1151, 1151, "menu 工具(T)|bar 繪圖工具", State::Picture, Shows::Change},
    {1148, 1148, "menu 工具(T)|bar 繪圖工具", State::Picture, Shows::Change},
    {1040, 1040, "menu 工具(T)|bar 繪圖工具", State::Picture, Shows::Change},
    {1038, 1038, "menu 工具(T)|bar 繪圖工具", State::Picture, Shows::Change},
    {1111, 1111, "menu 工具(T)|bar 繪圖工具", State::Picture, Shows::Change},
    {1016, 1016, "menu 工具(T)|bar 繪圖工具", State::Picture, Shows::Change},
    {1090, 1090, "menu 工具(T)|bar 繪圖工具", State::Picture, Shows::Change},
    {1150, 1150, "menu 工具(T)|bar 繪圖工具", State::Picture, Shows::Change},
    {1071, 1071, "menu 工具(T)|bar 繪圖工具", State::Picture, Shows::Change},
    {1108, 1108, "menu 工具(T)|bar 繪圖工具", State::Picture, Shows::Change},
    {1028, 1028, "menu 工具(T)|bar 繪圖工具", State::Picture, Shows::Change},
    {1057, 1057, "menu 工具(T)|bar 繪圖工具", State::Picture, Shows::Change},
    {1020, 1020, "menu 工具(T)", State::Picture, Shows::Window},
    {1101, 1101, "menu 檢視(V)|context menu ToolBarMenu", State::Picture, Shows::Change},
    {1100, 1100, "menu 檢視(V)|context menu ToolBarMenu", State::Picture, Shows::Change},
    {1121, 1121, "menu 檢視(V)|context menu ToolBarMenu", State::Picture, Shows::Change},
    {1186, 1186, "menu 檢視(V)", State::Picture, Shows::Change},
    {1250, 1250, "menu 檢視(V)", State::Picture, Shows::Change},
    {1189, 1189, "menu 檢視(V)", State::Picture, Shows::Change},
    {1102, 1102, "menu 檢視(V)", State::Picture, Shows::Change},
    {1106, 1106, "menu 檢視(V)|bar 標準", State::Picture, Shows::Change},
    {1107, 1107, "menu 檢視(V)|bar 標準", State::Picture, Shows::Change},
    {1105, 1105, "menu 檢視(V)|bar 標準", State::Zoomed, Shows::Change},
    {1104, 1104, "menu 檢視(V)|bar 標準", State::LastPage, Shows::Change},
    {1066, 1066, "menu 檢視(V)", State::Picture, Shows::Window},
    {1198, 1198, "menu 檢視(V)", State::Picture, Shows::Window},
    {1127, 1127, "menu 調整(A)", State::Picture, Shows::Change},
    {1053, 1053, "menu 調整(A)", State::Picture, Shows::Change},
    {1334, 1334, "menu 調整(A)", State::Picture, Shows::Change},
    {1199, 1199, "menu 調整(A)", State::Picture, Shows::Change},
    {1200, 1200, "menu 調整(A)", State::Picture, Shows::Change},
    {1024, 1024, "menu 調整(A)", State::Picture, Shows::Change},
    {1025, 1025, "menu 調整(A)", State::Picture, Shows::Change},
    {1010, 1010, "menu 調整(A) › 色深(D)", State::Picture, Shows::Change},
    {1005, 1005, "menu 調整(A) › 色深(D)", State::Picture, Shows::Change},
    {1008, 1008, "menu 調整(A) › 色深(D)", State::Picture, Shows::Change},
    {1178, 1178, "menu 調整(A) › 色深(D)", State::Picture, Shows::Change},
    {1009, 1009, "menu 調整(A) › 色深(D)", State::Picture, Shows::Change},
    {1004, 1004, "menu 調整(A) › 色深(D)", State::Picture, Shows::Change},
    {1007, 1007, "menu 調整(A) › 色深(D)", State::Picture, Shows::Change},
    {1046, 1046, "menu 調整(A) › 色深(D)", State::Picture, Shows::Change},
    {1095, 1095, "menu 調整(A) › 色深(D)", State::Palette, Shows::Change},
    {1179, 1179, "menu 調整(A) › 色深(D)", State::Picture, Shows::Change},
    {1080, 1080, "menu 調整(A)", State::Picture, Shows::Change},
    {1091, 1091, "menu 調整(A)", State::Picture, Shows::Change},
    {1032, 1032, "menu 調整(A)", State::Palette, Shows::Window},
    {1190, 1190, "menu 調整(A)", State::Picture, Shows::Window},
    {ID_PE_PLUGIN_FILTER_FIRST, ID_PE_PLUGIN_FILTER_LAST,
     "menu 濾鏡(I) › 外掛濾鏡(P)|only the filters installed (none in the case: the item says so)", State::Picture,
     Shows::Nothing},
    {ID_PE_FILTER_ABOUT, ID_PE_FILTER_ABOUT, "menu 濾鏡(I) › 關於外掛濾鏡(A)", State::Picture, Shows::Nothing},
    {1073, 1073, "menu 濾鏡(I)", State::Picture, Shows::Window},
    {1078, 1078, "menu 濾鏡(I)", State::Picture, Shows::Change},
    {1012, 1012, "menu 濾鏡(I)", State::Picture, Shows::Change},
    {1089, 1089, "menu 濾鏡(I)", State::Picture, Shows::Change},
    {1015, 1015, "menu 濾鏡(I)", State::Picture, Shows::Change},
    {1123, 1123, "menu 濾鏡(I)", State::Picture, Shows::Change},
    {1203, 1203, "menu 濾鏡(I)", State::Picture, Shows::Change},
    {1216, 1216, "menu 濾鏡(I) › 效果(E)", State::Picture, Shows::Change},
    {1218, 1218, "menu 濾鏡(I) › 效果(E)", State::Picture, Shows::Change},
    {1219, 1219, "menu 濾鏡(I) › 效果(E)", State::Picture, Shows::Change},
    {1235, 1235, "menu 濾鏡(I) › 效果(E)", State::Picture, Shows::Change},
    {1240, 1240, "menu 濾鏡(I) › 效果(E)", State::Picture, Shows::Change},
    {1195, 1195, "menu 圖像瀏覽器(B)", State::Picture, Shows::Window},
    {1196, 1196, "menu 圖像瀏覽器(B)", State::Selected, Shows::Change},
    {1192, 1192, "menu 圖像瀏覽器(B)", State::Selected, Shows::Change},
    {1193, 1193, "menu 圖像瀏覽器(B)", State::Chosen, Shows::Change},
    {1197, 1197, "menu 圖像瀏覽器(B)", State::Chosen, Shows::Change},
    {1194, 1194, "menu 圖像瀏覽器(B)", State::Items, Shows::Change},
    {1209, 1209, "menu 圖像瀏覽器(B)", State::Items, Shows::Window},
    {1210, 1210, "menu 圖像瀏覽器(B)", State::Chosen, Shows::Window},
    {1211, 1211, "menu 圖像瀏覽器(B)", State::Selected, Shows::Change},
    {1185, 1185, "bar 頁面工具列", State::LastPage, Shows::Change},
    {1181, 1181, "bar 頁面工具列", State::LastPage, Shows::Change},
    {1182, 1182, "bar 頁面工具列", State::Picture, Shows::Change},
    {1183, 1183, "bar 頁面工具列", State::Picture, Shows::Change},
    {1184, 1184, "bar 頁面工具列", State::Picture, Shows::Window},
    {1063, 1063, "menu 視窗(W)", State::Picture, Shows::Change},
    {1136, 1136, "menu 視窗(W)", State::TwoWindows, Shows::Change},
    {ID_PE_WINDOW_FIRST, ID_PE_WINDOW_LAST, "menu 視窗(W)", State::TwoWindows, Shows::Change, ID_PE_WINDOW_FIRST + 1},
    {1045, 1045, "menu 說明(H)|pane File tasks", State::Picture, Shows::Outside},
    {1207, 1207, "menu 說明(H)", State::Picture, Shows::Outside},
    {668, 668, "menu 說明(H)", State::Picture, Shows::Window},
    {1177, 1177, "menu 說明(H)", State::Picture, Shows::Outside},
    {1069, 1069, "pane File tasks › Veltora", State::Picture, Shows::Outside},
    {1206, 1206, "menu 說明(H)", State::Picture, Shows::Outside},
    {1021, 1021, "menu 說明(H)|pane File tasks", State::Picture, Shows::Outside},
    {1092, 1092, "menu 說明(H)", State::Picture, Shows::Outside},
    {1103, 1103, "menu 說明(H)", State::Picture, Shows::Outside},
    {1011, 1011, "menu 說明(H)", State::Picture, Shows::Window},
    {1248, 1248, "bar 標準", State::Picture, Shows::Window},
    {1030, 1030, "context menu ToolBarMenu", State::BarMenu, Shows::Window},
    {1064, 1064, "context menu ToolBarMenu", State::LabelledBar, Shows::Change},
    {1051, 1051, "context menu ToolBarMenu", State::BarMenu, Shows::Change},
    {1052, 1052, "context menu ToolBarMenu", State::BarMenu, Shows::Change},
    {1117, 1117, "context menu ToolBarMenu", State::BarMenu, Shows::Change},
    {1003, 1003, "context menu ToolBarMenu", State::BarMenu, Shows::Change},
    {1047, 1047, "context menu ToolBarMenu", State::BarMenu, Shows::Change},
    {ID_PE_METAFILE_WARNING, ID_PE_METAFILE_WARNING, "only the opening of a metafile", State::Picture, Shows::Nothing},
    {1037, 1037, "menu 檔案(F)", State::Picture, Shows::Change},
};

std::vector<std::string> Places(const char* reach)
{
    std::vector<std::string> places;
    std::stringstream in(reach);
    for (std::string place; std::getline(in, place, '|');)
        places.push_back(place);
    return places;
}

// Whether the watch saw a window, message or menu open.
bool Opened(const std::string& effect)
{
    return std::regex_search(effect, std::regex("(^|; )(window|message|menu) "));
}

// Whether the command did anything a user sees.
bool Did(const std::string& effect)
{
    return !effect.empty() && effect != "disabled" && effect != "no action";
}

std::string Hash(const Dib* picture)
{
    if (!picture || !picture->bits)
        return "none";
    const std::string_view bytes(reinterpret_cast<const char*>(picture->bits), picture->GetImageSize());
    return std::to_string(picture->GetWidth()) + "x" + std::to_string(picture->GetHeight()) + " " +
           std::to_string(picture->GetPixelFormat()) + " " + std::to_string(std::hash<std::string_view>()(bytes));
}

class EditorReach : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        list_ = std::make_unique<EditorWindowList>();
        list_->SetPlugIns(&plugIns_.Get());
        pages_ = editortest::WritePictureFile(plugIns_.Get(), folder_.file("pages.tif"), 40, 30, 1, 3);
        other_ = editortest::WritePictureFile(plugIns_.Get(), folder_.file("other.bmp"), 20, 10, 7);
        changed_ = editortest::WritePictureFile(plugIns_.Get(), folder_.file("changed.bmp"), 20, 10, 9);
        SetProgramHelpOpener([this](int) {
            ++outside_;
            return 0L;
        });
        SetContactHelpOpener([this](const std::string&, int) { ++outside_; });
        SetOnlineServicesRunner([this](int, int) { ++outside_; });
    }
    void TearDown() override
    {
        SetProgramHelpOpener({});
        SetContactHelpOpener(nullptr);
        SetOnlineServicesRunner(nullptr);
        list_.reset();
        uitest::DeleteDeferred();
        QGuiApplication::clipboard()->clear();
        DeleteRegistryKeyTree(HKEY_CURRENT_USER, kPhotoEditorSettingsPath);
    }

    CQORPhotoEditorFrame* Frame() const { return list_->Windows().empty() ? nullptr : list_->Windows().front(); }

    // The window alone, on the first page of the saved picture, with its bars as they start.
    void Reset()
    {
        while (list_->Windows().size() > 1) {
            list_->Windows().back()->SetModified(false);
            list_->Windows().back()->close();
            uitest::DeleteDeferred();
        }
        CQORPhotoEditorFrame* frame = Frame();
        if (!frame)
            frame = list_->OpenNewWindow();
        ASSERT_NE(frame, nullptr);
        // The previous command's effect lands first, as the user waits for it: the commands
        // that change the picture are greyed until then.
        ASSERT_TRUE(uitest::RunUntil([frame] { return !frame->Worker().IsBusy(); }, 60000));
        if (frame->EditMgr() && frame->EditMgr()->GetCurrentSheet())
            frame->EditMgr()->CloseCurrentFilter();
        frame->DropSelection(false);
        // The saved picture is read again only when the row before changed what the window holds.
        const bool asSaved = frame->CurrentPath() == pages_ && frame->CurrentPage() == 0 && !frame->IsModified() &&
                             frame->History().Undos().empty() && frame->History().Redos().empty() &&
                             Hash(frame->Picture()) == saved_;
        frame->SetModified(false);
        if (!asSaved) {
            ASSERT_EQ(frame->OpenPicture(pages_, 0), 1);
        }
        saved_ = Hash(frame->Picture());
        frame->SelectTool(1);
        frame->SetZoomIndex(17);
        for (QToolBar* bar :
             {static_cast<QToolBar*>(frame->MainToolBar()), static_cast<QToolBar*>(frame->DrawToolBar())}) {
            bar->show();
            frame->SetToolBarLabelMode(bar, 0);
        }
        CAddFileView* browser = frame->ImageBrowser()->List();
        browser->DeleteAllItems();
        QGuiApplication::clipboard()->clear();
        frame->activateWindow();
        QApplication::setActiveWindow(frame);
        if (CLayerView* view = frame->GetImageView())
            view->setFocus();
        uitest::RunPending();
    }

    void Prepare(State state)
    {
        Reset();
        CQORPhotoEditorFrame* frame = Frame();
        switch (state) {
        case State::Picture:
            break;
        case State::Floating:
        case State::Selection: {
            frame->SelectTool(2);
            auto selection = std::make_unique<SelectionMask>();
            ASSERT_TRUE(selection->Init(40, 30));
            selection->ApplyShape(5, 5, 25, 20, SelectionMask::kReplace, SelectionMask::kRectangle);
            frame->RecordSelectionChange(std::move(selection), "select");
            if (state == State::Floating)
                frame->FloatSelection(false);
            break;
        }
        case State::Modified:
            frame->SetModified(true);
            break;
        case State::Redoable:
        case State::Undoable:
            frame->RecordSelectionChange(nullptr, "select");
            if (state == State::Redoable)
                frame->Undo();
            break;
        case State::Copied:
            ASSERT_TRUE(frame->CopyToClipboard());
            break;
        case State::LastPage:
            frame->GoToPage(2, true);
            break;
        case State::Palette:
            ASSERT_EQ(frame->ConvertColorDepth(PF_PALETTE8), 1);
            break;
        case State::Recent:
            list_->RecentFiles().Add(other_);
            break;
        case State::Zoomed:
            frame->SetZoomIndex(20);
            break;
        case State::Items:
        case State::Selected:
        case State::Chosen: {
            CAddFileView* browser = frame->ImageBrowser()->List();
            ASSERT_EQ(browser->AddFiles({pages_, other_}, state != State::Items), 1);
            ASSERT_EQ(browser->GetItemCount(), 2);
            if (state == State::Chosen) {
                browser->TagAll();
                browser->SetItemFile(1, changed_, true);
            }
            break;
        }
        case State::TwoWindows:
            ASSERT_NE(list_->OpenPath(other_, 0), nullptr);
            frame->activateWindow();
            QApplication::setActiveWindow(frame);
            break;
        case State::LabelledBar:
            frame->SetToolBarLabelMode(frame->MainToolBar(), 2);
            [[fallthrough]];
        case State::BarMenu: {
            QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(2, 2),
                                    frame->MainToolBar()->mapToGlobal(QPoint(2, 2)));
            QApplication::sendEvent(frame->MainToolBar(), &click);
            if (frame->ContextMenu())
                frame->ContextMenu()->close();
            break;
        }
        }
        uitest::RunPending();
    }

    // What a user can see of the photo editor.
    std::string Fingerprint() const
    {
        std::ostringstream out;
        out << "windows " << list_->Windows().size() << " outside " << outside_ << "\n";
        for (CQORPhotoEditorFrame* window : list_->Windows())
            out << "window " << window->windowTitle().toStdString() << " " << (QApplication::activeWindow() == window)
                << " " << window->geometry().x() << "," << window->geometry().y() << "," << window->width() << ","
                << window->height() << "\n";
        CQORPhotoEditorFrame* frame = Frame();
        if (!frame)
            return out.str();
        out << "picture " << Hash(frame->Picture()) << " page " << frame->CurrentPage() << " modified "
            << frame->IsModified() << "\n";
        if (const SelectionMask* selection = frame->Selection()) {
            const RECT bounds = selection->GetBounds();
            out << "selection " << bounds.left << "," << bounds.top << "," << bounds.right << "," << bounds.bottom
                << " " << Hash(selection->GetMask());
        }
        out << " floating " << frame->IsFloating() << " " << frame->FloatingPosition().x << "\n";
        out << "tool " << frame->ToolKind() << " page " << frame->OpenPageName() << " zoom " << frame->ZoomIndex()
            << frame->IsZoomFit() << "\n";
        out << "undo " << frame->History().Undos().size() << " redo " << frame->History().Redos().size() << "\n";
        for (QWidget* bar :
             std::initializer_list<QWidget*>{frame->MainToolBar(), frame->DrawToolBar(), frame->PageToolBar(),
                                             frame->ImageBrowser(), frame->NavigatorPane(), frame->TaskPanelPane()})
            out << (bar && bar->isVisible()) << " ";
        for (QToolBar* bar :
             {static_cast<QToolBar*>(frame->MainToolBar()), static_cast<QToolBar*>(frame->DrawToolBar())})
            out << ToolBarLabelMode(bar) << "/" << bar->iconSize().width() << " ";
        if (frame->TaskPanel())
            out << "options " << frame->TaskPanel()->IsToolOptionsShown();
        out << "\n";
        const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData();
        out << "clipboard " << (clipboard ? clipboard->formats().join(",").toStdString() : "") << " "
            << (clipboard && clipboard->hasImage() ? "image" : "") << "\n";
        CAddFileView* browser = frame->ImageBrowser()->List();
        out << "browser " << browser->GetItemCount();
        for (int i = 0; i < browser->GetItemCount(); ++i)
            out << " [" << browser->IsTagged(i) << browser->IsModified(i) << "]";
        out << " selected " << browser->GetSelectedItems().size() << "\n";
        return out.str();
    }

    // The command as the user gives it; what it did, as the watch tells it.
    std::string Run(UINT id, const std::string& place)
    {
        CQORPhotoEditorFrame* frame = Frame();
        // Saving and printing hand their work to the window's worker.
        reach::EffectWatch watch(
            *frame, {}, [this] { return Fingerprint(); }, std::chrono::seconds(3));
        const std::string pane = "pane File tasks › ";
        if (place.rfind(pane, 0) == 0) {
            // The entry of the task pane, clicked.
            QAction clicking;
            QObject::connect(&clicking, &QAction::triggered,
                             [&] { frame->TaskPanel()->FileTasksPage()->Click(place.substr(pane.size())); });
            return watch.Trigger(clicking);
        }
        QAction* action = frame->FindAction(id);
        if (!action)
            return "no action";
        for (QMenu* menu : frame->findChildren<QMenu*>())
            if (menu->actions().contains(action))
                frame->UpdateMenu(menu);
        frame->UpdateToolBars();
        // The window brings its bars' buttons up to date a few times a second.
        if (place.rfind("bar ", 0) == 0)
            uitest::RunUntil([&] { return action->isEnabled(); }, 1000);
        if (place.rfind("key ", 0) != 0)
            return watch.Trigger(*action);
        return watch.Press(QKeySequence(QString::fromStdString(place.substr(4))));
    }

    editortest::TestPlugIns plugIns_;
    testsupport::TempDir folder_{"editor-reach"};
    std::unique_ptr<EditorWindowList> list_;
    std::string pages_;
    std::string other_;
    std::string changed_;
    std::string saved_; // the picture as the file holds it
    int outside_ = 0;
};

TEST_F(EditorReach, EveryCommandOfTheWindowIsWithinReachAndDoesSomething)
{
    Reset();
    CQORPhotoEditorFrame* frame = Frame();
    // The context menus, opened as a user opens them: the tool bar's and the picture's (the
    // window keeps one at a time).
    Prepare(State::BarMenu);
    ASSERT_NE(frame->ContextMenu(), nullptr);
    reach::CommandPlaces places;
    places.AddMenuBar(*frame);
    places.AddToolBars(*frame);
    places.AddShortcuts(*frame);
    places.AddMenu(*frame->ContextMenu(), "ToolBarMenu", frame);
    frame->SelectTool(2);
    CLayerView* view = frame->GetImageView();
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), view->viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(view->viewport(), &click);
    QMenu* pictureMenu = frame->ContextMenu();
    ASSERT_NE(pictureMenu, nullptr);
    pictureMenu->close();
    places.AddMenu(*pictureMenu, "PictureMenu", frame);
    // The task pane's entries, from its page.
    const std::string page = TaskPageHtml(false);
    const std::regex entry("id=\"([A-Za-z]+)\"");
    for (auto it = std::sregex_iterator(page.begin(), page.end(), entry); it != std::sregex_iterator(); ++it) {
        const TaskTarget target = TaskTargetOf((*it)[1].str(), false);
        if (target.kind == TaskTarget::Command)
            places.Add(target.command, "pane File tasks › " + (*it)[1].str());
    }

    for (UINT id : places.Ids())
        EXPECT_TRUE(std::any_of(std::begin(kCommands), std::end(kCommands),
                                [&](const CommandRow& row) { return row.first <= id && id <= row.last; }))
            << id << " is offered at " << places.PlacesOf(id).front().where << " but missing from the table";
    for (const auto& range : frame->Commands().HandledRanges())
        EXPECT_TRUE(std::any_of(std::begin(kCommands), std::end(kCommands), [&](const CommandRow& row) {
            return row.first <= range.first && range.second <= row.last;
        })) << range.first << "-" << range.second << " has a handler but no row";

    for (const CommandRow& row : kCommands) {
        const std::vector<std::string> where = Places(row.reach);
        for (const std::string& place : where) {
            if (place.rfind("only ", 0) != 0) {
                EXPECT_TRUE(places.ReachedAt(row.first, place)) << row.first << " at " << place;
            }
        }
        if (row.shows == Shows::Nothing)
            continue;
        ASSERT_NE(Frame(), nullptr) << "the window closed before " << row.first;
        Prepare(row.state);
        const int outside = outside_;
        const UINT id = row.run ? row.run : row.first;
        const std::string effect = Run(id, where.front());
        if (row.shows == Shows::Outside)
            EXPECT_GT(outside_, outside) << id << " by " << where.front() << " opened no page";
        else if (row.shows == Shows::Window)
            EXPECT_TRUE(Opened(effect)) << id << " by " << where.front() << " opened nothing: " << effect;
        else
            EXPECT_TRUE(Did(effect)) << id << " by " << where.front() << " ended silently: " << effect;
    }
    EXPECT_TRUE(list_->Windows().empty()) << "Exit closes the windows";
}

// A letter two items of one menu share opens neither from the keyboard.
TEST_F(EditorReach, EveryMenuHasOneItemPerLetter)
{
    Reset();
    auto* bar = qobject_cast<QMenuBar*>(Frame()->menuWidget());
    ASSERT_NE(bar, nullptr);
    std::string clashes;
    for (const std::string& clash : reach::MnemonicClashes(*bar))
        clashes += clash + "\n";
    EXPECT_EQ(clashes, "");
}

} // namespace

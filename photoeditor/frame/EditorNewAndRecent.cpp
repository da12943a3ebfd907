// New pictures, the go-to-page command and the recent files of the editor window.

#include "photoeditor/frame/EditorFrame.h"

#include "comparator/addfile/AddFileBar.h"
#include "comparator/addfile/AddFileView.h"
#include "imaging/Dib.h"
#include "photoeditor/EditorWindows.h"
#include "photoeditor/RecentFiles.h"
#include "photoeditor/Utilities.h"
#include "photoeditor/frame/EditorResources.h"
#include "photoeditor/frame/FrameText.h"
#include "photoeditor/frame/ImageDialogs.h"
#include "photoeditor/frame/OpenRecentImagesDlg.h"

#include <QMenu>

#include <algorithm>

namespace {
constexpr std::size_t kRecentMenuEntries = 4;
} // namespace

void CQORPhotoEditorFrame::MapNewAndRecentCommands()
{
    CommandMap& map = Commands();
    map.On(ID_PE_NEW, [this] { NewCommand(); });
    map.On(ID_PE_GOTO_PAGE, [this] { GotoPageCommand(); });
    map.On(ID_PE_METAFILE_WARNING, [this] { ShowMetafileNotSupported(this); });
    map.On(ID_PE_FEATHER, [this] { FeatherCommand(); });
    for (UINT id = ID_PE_RECENT_FIRST; id <= ID_PE_RECENT_LAST; ++id) {
        const int index = static_cast<int>(id - ID_PE_RECENT_FIRST);
        map.On(id, [this, index] { OpenRecentFile(index); });
        map.OnUpdate(id, [this, index](CmdUI& ui) { ui.Enable(!list_.RecentFiles().Entry(index).empty()); });
    }
}

bool CQORPhotoEditorFrame::BuildRecentFileMenu(QMenu* menu)
{
    const QList<QAction*> items = menu->actions();
    int at = -1;
    for (int i = 0; i < items.size(); ++i) {
        bool known = false;
        const UINT id = items[i]->data().toUInt(&known);
        if (known && id >= ID_PE_RECENT_FIRST && id <= ID_PE_RECENT_LAST) {
            if (at < 0)
                at = i;
            menu->removeAction(items[i]);
        }
    }
    if (at < 0)
        return false;
    const QList<QAction*> rest = menu->actions();
    QAction* before = at < rest.size() ? rest[at] : nullptr;
    const std::vector<std::string>& entries = list_.RecentFiles().Entries();
    if (entries.empty()) {
        // The place stays, greyed, until a file has been opened.
        QAction* item = Action(ID_PE_RECENT_FIRST);
        item->setText("最近使用的檔案");
        item->setEnabled(false);
        menu->insertAction(before, item);
        return true;
    }
    // The list keeps ten files; the menu shows the newest four.
    const std::size_t shown = std::min<std::size_t>(entries.size(), kRecentMenuEntries);
    for (std::size_t i = 0; i < shown; ++i) {
        QAction* item = Action(ID_PE_RECENT_FIRST + static_cast<UINT>(i));
        item->setText(QString::fromStdString("&" + std::to_string((i + 1) % 10) + " " +
                                             EscapeMnemonics(CompactPathForMenu(entries[i], 50, true))));
        item->setEnabled(true);
        menu->insertAction(before, item);
    }
    return true;
}

void CQORPhotoEditorFrame::AddToRecentFiles(const std::string& path)
{
    list_.RecentFiles().Add(path);
}

void CQORPhotoEditorFrame::OpenRecentFile(int index)
{
    const std::string path = list_.RecentFiles().Entry(index);
    if (path.empty())
        return;
    SaveSettings(options_, tools_, ProcessToolSettings());
    if (picture_)
        ReplacePicture(path, 0);
    else
        OpenPathHere(path, 0);
}

void CQORPhotoEditorFrame::OpenRecentImages()
{
    const std::vector<std::string> files = list_.RecentFiles().Entries();
    if (files.empty()) {
        OpenCommand();
        return;
    }
    const double gamma = options_.GammaCorrect ? options_.GammaValue : 1.0;
    const std::vector<std::string> chosen = RunOpenRecentImagesDialog(this, list_.PlugIns(), files, gamma);
    if (chosen.empty())
        return;
    if (imageBrowser_ && imageBrowser_->List())
        imageBrowser_->List()->AddFiles(chosen, true);
    ReplacePicture(chosen.front(), 0);
}

void CQORPhotoEditorFrame::GotoPageCommand()
{
    if (!picture_ || PageCount() < 1)
        return;
    const int number = RunGotoPageDialog(this, currentPage_ + 1, PageCount());
    if (number > 0)
        GoToPage(number - 1, false);
}

void CQORPhotoEditorFrame::NewCommand()
{
    SaveSettings(options_, tools_, ProcessToolSettings());
    NewImageChoice choice;
    choice.width = static_cast<unsigned>(
        std::clamp(options_.NewImageSizeCX, static_cast<int>(CNewDlg::kMinSide), static_cast<int>(CNewDlg::kMaxSide)));
    choice.height = static_cast<unsigned>(
        std::clamp(options_.NewImageSizeCY, static_cast<int>(CNewDlg::kMinSide), static_cast<int>(CNewDlg::kMaxSide)));
    if (!RunNewImageDialog(this, choice))
        return;
    const WORD bits = CNewDlg::GetBitsPerPixel(choice.depthIndex);
    if (!CheckMemory(std::uint64_t{choice.width} * choice.height * bits / 8, true))
        return;
    options_.NewImageSizeCX = static_cast<int>(choice.width);
    options_.NewImageSizeCY = static_cast<int>(choice.height);
    PictureHolder picture(
        CreateFilledDib(static_cast<LONG>(choice.width), static_cast<LONG>(choice.height), bits, choice.colour));
    if (!picture)
        return;
    // The old picture is asked about first; a Cancel, or a save that failed, keeps it and
    // the new one is not made.
    const int answer = ClosePicture();
    if (answer == IDCANCEL || answer == IDYES)
        return;
    untitledNumber_ = 0;
    AttachPicture(std::move(picture));
    temporary_ = 1;
    // Never saved: closing it asks first.
    pages_[0]->modified = 1;
    if (options_.NewImageZoom == 0)
        ZoomToFit(picture_->GetWidth(), picture_->GetHeight(), false);
    else
        SetZoomIndex(kActualSizeZoom);
    ApplyZoom();
    UpdateTitle();
}

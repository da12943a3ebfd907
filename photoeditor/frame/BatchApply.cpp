// An accepted adjustment carried over to the pictures tagged in the image browser. Each result
// goes to a BMP of the work folder that the browser item then shows; the user keeps the
// results with Save All or drops them with Restore. The result is written under a temporary
// name and renamed into place only when complete: an item already showing an earlier result
// keeps that file whole when the new one cannot be written.
#include "comparator/addfile/AddFileBar.h"
#include "comparator/addfile/AddFileView.h"
#include "editing/EditMgr.h"
#include "imaging/Convert.h"
#include "imaging/Dib.h"
#include "photoeditor/EditorWindows.h"
#include "photoeditor/Utilities.h"
#include "photoeditor/frame/EditorFrame.h"
#include "photoeditor/frame/EditorResources.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/Paths.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Drawing.h"
#include "plugins/host/Image.h"
#include "writing/ImageWriter.h"

#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>
#include <filesystem>
#include <memory>

#include <unistd.h>

namespace {

// The overall bar's steps per picture: opened, decoded, adjusted, written.
constexpr int kStepsPerPicture = 4;

std::string Text(UINT id)
{
    return LoadTextWithTitle(EditorFrameResources(), id, 1024);
}

// The batch's progress window: the picture being worked on, what is being done, its own bar
// and the overall one, and Cancel, which stops before the next step.
class BatchProgressDialog : public QDialog {
public:
    explicit BatchProgressDialog(QWidget* owner) : QDialog(owner)
    {
        setWindowTitle(QString::fromUtf8(kPhotoEditorProductName));
        auto* layout = new QVBoxLayout(this);
        preview_ = new QLabel(this);
        preview_->setObjectName("2498");
        preview_->setFixedSize(160, 120);
        preview_->setAlignment(Qt::AlignCenter);
        status_ = new QLabel(this);
        status_->setObjectName("2499");
        picture_ = new QProgressBar(this);
        picture_->setObjectName("2494");
        overall_ = new QProgressBar(this);
        overall_->setObjectName("2497");
        auto* cancel = new QPushButton(QString::fromUtf8("取消"), this);
        connect(cancel, &QPushButton::clicked, this, [this] { cancelled_ = true; });
        for (QWidget* child :
             {static_cast<QWidget*>(preview_), static_cast<QWidget*>(status_), static_cast<QWidget*>(picture_),
              static_cast<QWidget*>(overall_), static_cast<QWidget*>(cancel)})
            layout->addWidget(child);
    }

    void SetStatus(UINT textId)
    {
        status_->setText(QString::fromStdString(Text(textId)));
        PumpDialogMessages(Handle());
    }
    void ShowPicture(const Dib* picture)
    {
        const QImage image = picture && picture->header
                                 ? DibToImage(*picture->header, picture->GetColorTable(), picture->bits)
                                 : QImage();
        preview_->setPixmap(image.isNull() ? QPixmap()
                                           : QPixmap::fromImage(image.scaled(preview_->size(), Qt::KeepAspectRatio)));
    }
    void Advance(int steps) { overall_->setValue(overall_->value() + steps); }
    // The end of a picture's turn: the overall bar at the steps every earlier picture took.
    void FinishPicture(int index) { overall_->setValue(index * kStepsPerPicture); }
    bool Cancelled() const { return cancelled_; }
    QProgressBar* PictureBar() const { return picture_; }
    QProgressBar* OverallBar() const { return overall_; }

private:
    HWND Handle() { return WindowHandle(this); }

    QLabel* preview_ = nullptr;
    QLabel* status_ = nullptr;
    QProgressBar* picture_ = nullptr;
    QProgressBar* overall_ = nullptr;
    bool cancelled_ = false;
};

// The picture as a BMP at target, written under a temporary name beside it and renamed over it
// only once complete: a failed write leaves whatever target held.
bool WriteThroughTemporary(PlugInManager& manager, const Dib& picture, const std::string& target)
{
    const std::filesystem::path targetPath(target);
    std::string temporary;
    const int fd =
        files::CreateTempBeside(targetPath.parent_path().string(), targetPath.filename().string(), &temporary);
    if (fd < 0)
        return false;
    ::close(fd);
    const bool written =
        SaveDib(manager, &picture, QORSTD_FORMAT_BMP, nullptr, temporary.c_str(), nullptr, nullptr) == 0 &&
        files::RenameInPlace(temporary, target, true) == ERROR_SUCCESS;
    if (!written)
        ::unlink(temporary.c_str());
    return written;
}

// The work-folder name of an item's result: the item's file name, the window and the item,
// so that windows and items never share one.
std::string BatchResultName(const std::string& folder, const std::string& itemPath, HWND window, int index)
{
    std::string name = std::filesystem::path(itemPath).stem().string();
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, "%llu-%d.bmp",
                  static_cast<unsigned long long>(reinterpret_cast<quintptr>(window)), index);
    return files::Join(folder, name + suffix);
}

} // namespace

BatchApplyOutcome CQORPhotoEditorFrame::ApplyToTaggedImages()
{
    BatchApplyOutcome outcome;
    CAddFileView* view = imageBrowser_ ? imageBrowser_->List() : nullptr;
    if (!view || !editMgr_ || !editMgr_->GetCurrentSheet())
        return outcome;
    const int count = view->GetItemCount();
    for (int i = 0; i < count; ++i)
        outcome.tagged += view->IsTagged(i) ? 1 : 0;
    if (outcome.tagged == 0)
        return outcome;

    BatchProgressDialog dialog(this);
    dialog.OverallBar()->setRange(0, kStepsPerPicture * outcome.tagged);
    dialog.OverallBar()->setValue(0);
    dialog.show();
    outsideProgress_ = dialog.PictureBar();
    PlugInManager& plugIns = list_.PlugIns();
    const HWND owner = WindowHandle(&dialog);
    int turn = 0;
    bool stopped = false;
    // The list may lose items while the batch runs (a file deleted meanwhile).
    for (int i = 0; i < view->GetItemCount() && !stopped && !dialog.Cancelled(); ++i) {
        if (!view->IsTagged(i))
            continue;
        ++turn;
        dialog.ShowPicture(nullptr);
        dialog.SetStatus(IDS_PE_BATCH_LOADING);
        const std::string path = view->GetItemPath(i);
        // Named after the item's own file: a second batch replaces the item's earlier result.
        const AddFileItem* item = view->GetItemRecord(i);
        const std::string source = item && !item->sourcePath.empty() ? item->sourcePath : path;
        bool opened = false;
        PictureHolder picture;
        RunOnWorkerAndWait([&] {
            Image image(plugIns, path.c_str());
            opened = image.CanOpen() != 0;
            if (opened)
                picture.reset(DecodeCurrentPage(image));
        });
        dialog.Advance(opened ? 2 : 0);
        if (!picture || !picture->bits) {
            MessageBox(owner, Text(IDS_PE_BATCH_FILE_GONE).c_str(), kPhotoEditorProductName, MB_OK);
            dialog.FinishPicture(turn);
            continue;
        }
        dialog.ShowPicture(picture.get());
        if (!editMgr_->CurrentSheetSupportsPixelFormat(picture->GetPixelFormat())) {
            const int answer =
                MessageBox(owner, Text(IDS_PE_BATCH_CONVERT_QUESTION).c_str(),
                           Text(IDS_PE_BATCH_CONVERT_CAPTION).c_str(), MB_YESNOCANCEL | MB_ICONEXCLAMATION);
            if (answer == IDCANCEL) {
                stopped = true;
                break;
            }
            if (answer != IDYES) {
                dialog.FinishPicture(turn);
                continue;
            }
            dialog.SetStatus(IDS_PE_BATCH_CONVERTING);
            Dib* converted = ConvertDibToFormat(picture.get(), PF_RGB24, nullptr, nullptr, nullptr, 0);
            if (!converted) {
                MessageBox(owner, Text(IDS_PE_BATCH_NOT_CONVERTED).c_str(),
                           Text(IDS_PE_BATCH_NOT_CONVERTED_CAPTION).c_str(), MB_OK | MB_ICONERROR);
                dialog.FinishPicture(turn);
                continue;
            }
            if (converted != picture.get())
                picture.reset(converted);
        }
        dialog.SetStatus(IDS_PE_BATCH_MODIFYING);
        PictureHolder result(editMgr_->RenderOnPicture(picture.get()));
        if (dialog.Cancelled())
            break;
        if (!result) {
            MessageBox(owner, Text(IDS_PE_BATCH_NOT_APPLIED).c_str(), Text(IDS_PE_BATCH_NOT_APPLIED_CAPTION).c_str(),
                       MB_OK | MB_ICONERROR);
            dialog.FinishPicture(turn);
            continue;
        }
        dialog.Advance(1);
        dialog.ShowPicture(result.get());
        dialog.SetStatus(IDS_PE_BATCH_WRITING);
        const std::string target = BatchResultName(workFolder_, source, Handle(), i);
        bool written = false;
        RunOnWorkerAndWait([&] { written = WriteThroughTemporary(plugIns, *result, target); });
        if (!written) {
            const std::string text = Text(IDS_PE_BATCH_NOT_WRITTEN) + "\n" + path;
            MessageBox(owner, text.c_str(), kPhotoEditorProductName, MB_OK | MB_ICONERROR);
            dialog.FinishPicture(turn);
            continue;
        }
        dialog.FinishPicture(turn);
        if (dialog.Cancelled())
            break;
        view->SetItemFile(i, target, true);
        ++outcome.written;
    }
    outsideProgress_ = nullptr;
    if (!stopped && !dialog.Cancelled())
        dialog.OverallBar()->setValue(dialog.OverallBar()->maximum());
    outcome.overallPosition = dialog.OverallBar()->value();
    outcome.overallMaximum = dialog.OverallBar()->maximum();
    return outcome;
}

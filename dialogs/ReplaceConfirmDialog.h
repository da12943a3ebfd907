#pragma once
// The file replace confirmation ("確認檔案替代") that a copy or move shows when a name is taken at
// the destination and the user asked to be asked: the existing file on the left, the incoming
// one on the right, with their sizes and dates and a line that says how they differ; Replace,
// Skip, Rename the incoming file, Delete either file, Cancel, and apply to all.
//
// Deleting goes through the program's own file operation, so the user's recycle-bin and
// confirmation options hold; nothing is unlinked here.
//
// Threads: user-interface thread only.

#include "datamanager/DataManagerContext.h"
#include "platform/ui/Dialogs.h"

#include <memory>
#include <string>
#include <vector>

class Image;
class MCImageView;
class QCheckBox;
class QContextMenuEvent;
class QLabel;
class QLineEdit;
class QMenu;

enum : int {
    IDD_REPLACE_CONFIRM = 220,
    IDC_REPLACE_DELETE_INCOMING = 3747,
    IDC_REPLACE_DELETE_EXISTING = 3748,
    IDC_REPLACE_RENAME = 3749,
    IDC_REPLACE_RENAME_NAME = 3751,
    IDC_REPLACE_EXISTING_NAME = 3752,
    IDC_REPLACE_INCOMING_NAME = 3753,
    IDC_REPLACE_EXISTING_FOLDER = 3754,
    IDC_REPLACE_EXISTING_FACTS = 3755,
    IDC_REPLACE_INCOMING_FOLDER = 3756,
    IDC_REPLACE_INCOMING_FACTS = 3757,
    IDC_REPLACE_APPLY_TO_ALL = 3758,
    IDC_REPLACE_DIFFERENCE = 3759,
    IDH_REPLACE_CONFIRM = 500,
    // The pop-up topics of the controls (a right click or F1 on the control).
    IDH_REPLACE_EXISTING_FILE = 501,
    IDH_REPLACE_INCOMING_FILE = 502,
    IDH_REPLACE_FACTS = 503,
    IDH_REPLACE_PICTURE_FACTS = 504,
    IDH_REPLACE_PREVIEW = 505,
    IDH_REPLACE_DELETE_EXISTING = 506,
    IDH_REPLACE_DELETE_INCOMING = 507,
    IDH_REPLACE_RENAME = 508,
    IDH_REPLACE_ZOOM = 509,
    IDH_REPLACE_VIEW_OPTIONS = 510,
    IDH_REPLACE_DIFFERENCE = 511,
    IDH_REPLACE_APPLY_TO_ALL = 512,
    IDH_REPLACE_REPLACE = 513,
    IDH_REPLACE_SKIP = 514,
    IDH_REPLACE_CANCEL = 515,
    // The picture form: both pictures in previews that zoom together.
    IDD_REPLACE_CONFIRM_PICTURES = 221,
    IDC_REPLACE_EXISTING_PICTURE = 3761,
    IDC_REPLACE_EXISTING_FRAME = 3762,
    IDC_REPLACE_ZOOM_OUT = 3763,
    IDC_REPLACE_ZOOM_IN = 3764,
    IDC_REPLACE_FIT = 3765,
    IDC_REPLACE_VIEW_OPTIONS = 3766,
    IDC_REPLACE_INCOMING_FRAME = 3767,
    IDC_REPLACE_INCOMING_PICTURE = 3768,
    // The view-options menu's commands.
    ID_REPLACE_WHOLE_PICTURES = 1138,
    ID_REPLACE_NO_PICTURES = 1139,
    ID_REPLACE_SCROLL_UNISON = 1140,
    ID_REPLACE_THUMBNAILS = 1141,
};

// MoveCopyShowImages: how the previews show the pictures.
enum : int { kReplaceNoPictures = 0, kReplaceThumbnails = 1, kReplaceWholePictures = 2 };

// What the picture form compares of a picture: its format code, size, depth and pages, and for
// each page whether it has metadata and its tags' text forms in order.
struct ReplacePictureFacts {
    DWORD format = 0;
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    int pages = 0;
    std::vector<bool> pageHasMetadata;
    std::vector<std::vector<std::string>> pageTags;
};

// How two pictures differ: the type line, then the dimension line or else the first metadata
// difference (each "" when there is none), and the colour of both picture descriptions ("" for
// the default).
struct PictureDifference {
    std::string type;
    std::string dimensionsOrMetadata;
    std::string descriptionColour;
};
PictureDifference ComparePictures(const ReplacePictureFacts& existing, const ReplacePictureFacts& incoming);

// Runs the confirmation for the request; DataManager::kReplaceFile, kSkipFile, kRenameFile (the
// request's target then holds the new full path) or kCancelFiles. The apply-to-all pointer, when
// given, receives the box's state. Registered as the data manager's replace confirmation.
int ConfirmFileReplace(HWND owner, DataManager::ReplaceConfirmRequest& request);

class CReplaceConfirmDlg : public DialogBase {
public:
    CReplaceConfirmDlg(QWidget* parent, DataManager::ReplaceConfirmRequest& request);
    ~CReplaceConfirmDlg() override;

    BOOL OnInitDialog() override;
    bool OnCommand(UINT id) override;
    void OnCancel() override { EndDialog(DataManager::kCancelFiles); }
    LRESULT WindowProc(Message& message) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A right click on a control asks what it is for: its pop-up topic, as F1 gives.
    void contextMenuEvent(QContextMenuEvent* event) override;

    // The line that says how the two files differ, and the colour of the size/date lines
    // ("" when they keep the default).
    std::string DifferenceText() const;
    std::string FactsColour() const { return factsColour_; }

    // 221 when either file opened as a picture, else 220.
    int Form() const { return form_; }
    // The existing file's preview, or the incoming one's; null in form 220.
    MCImageView* Preview(bool incoming) const { return incoming ? incomingView_.get() : existingView_.get(); }
    // The view-options menu as it would pop up now (the caller owns it).
    QMenu* BuildViewMenu();

private:
    void Rename();
    void Delete(bool incoming);
    void FillComparison();
    void UseExtractedMember();
    std::string ComparePictureDescriptions();
    void CreatePreviews();
    void ApplyViewMode();
    void RestartPreviews();
    void Zoom(double factor);
    void EnableZoomButtons();
    void ChooseViewOption(UINT id);
    void StopPreview(bool incoming);

    DataManager::ReplaceConfirmRequest& request_;
    // The incoming file: the request's entry, or the extracted file of an archive member.
    DirEntryRefCountPtr source_;
    std::string existingPath_;
    std::string sourcePath_;
    std::string factsColour_;
    QCheckBox* applyToAll_ = nullptr;
    QLineEdit* newName_ = nullptr;
    int form_ = IDD_REPLACE_CONFIRM;
    std::unique_ptr<Image> existingImage_;
    std::unique_ptr<Image> incomingImage_;
    QWidget* existingFrame_ = nullptr;
    QWidget* incomingFrame_ = nullptr;
    bool scrollUnison_ = true;
    // The views go before the images they show.
    std::unique_ptr<MCImageView> existingView_;
    std::unique_ptr<MCImageView> incomingView_;
};

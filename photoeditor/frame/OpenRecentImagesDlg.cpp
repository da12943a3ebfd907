#include "photoeditor/frame/OpenRecentImagesDlg.h"

#include "comparator/addfile/AddFileView.h"
#include "comparator/addfile/ThumbLoader.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

namespace {

OpenRecentImagesRunner& Runner()
{
    static OpenRecentImagesRunner runner;
    return runner;
}

constexpr int kListId = 104;
constexpr int kThumbSize = 75;
constexpr int kThumbSpacing = 5;

} // namespace

COpenRecentImagesDlg::COpenRecentImagesDlg(QWidget* parent, PlugInManager& manager)
    : DialogBase(parent), manager_(manager)
{
    setObjectName("OpenRecentImagesDialog");
    setWindowTitle("開啟最近使用的圖像");
    resize(520, 360);
}

COpenRecentImagesDlg::~COpenRecentImagesDlg()
{
    // The list posts to its loader: it goes first.
    delete list_;
    loader_.reset();
}

bool COpenRecentImagesDlg::SetFiles(const std::vector<std::string>& paths)
{
    files_ = paths;
    return !files_.empty();
}

BOOL COpenRecentImagesDlg::OnInitDialog()
{
    if (list_)
        return FALSE;
    loader_ = std::make_unique<CThumbLoader>();
    list_ = new CAddFileView(manager_, this);
    SetDlgCtrlID(list_, kListId);
    AddFileListSettings settings;
    settings.contextMenuDisabled = 1;
    settings.tagBoxesHidden = 1;
    list_->ApplySettings(settings);
    list_->SetLoader(loader_.get());
    list_->SetDisplayGamma(gamma_);
    list_->SetViewMode(kViewThumbnails);
    list_->SetThumbSize(kThumbSize, kThumbSize, kThumbSpacing, true);
    // A double click tags the item and tells the notify window; here that picks it.
    list_->SetNotifyWindow(WindowHandle(this));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { OnOK(); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { OnCancel(); });
    layout->addWidget(buttons);
    list_->AddFiles(files_, false);
    // No focus is set for the user.
    return FALSE;
}

void COpenRecentImagesDlg::TakeSelection()
{
    chosen_.clear();
    for (int index : list_->GetSelectedItems())
        chosen_.push_back(list_->GetItemPath(index));
    if (!closingThroughOk_)
        EndDialog(IDOK);
}

void COpenRecentImagesDlg::OnOK()
{
    closingThroughOk_ = true;
    TakeSelection();
    EndDialog(IDOK);
}

LRESULT COpenRecentImagesDlg::WindowProc(Message& message)
{
    if (message.message == WM_ADDFILE_CONFIRM) {
        TakeSelection();
        return 0;
    }
    return DialogBase::WindowProc(message);
}

void SetOpenRecentImagesRunner(OpenRecentImagesRunner runner)
{
    Runner() = std::move(runner);
}

std::vector<std::string> RunOpenRecentImagesDialog(QWidget* owner, PlugInManager& manager,
                                                   const std::vector<std::string>& files, double gamma)
{
    if (Runner())
        return Runner()(owner, files);
    COpenRecentImagesDlg dialog(owner, manager);
    if (!dialog.SetFiles(files))
        return {};
    dialog.SetDisplayGamma(gamma);
    if (dialog.DoModal() != IDOK)
        return {};
    return dialog.Chosen();
}

#include "printlayout/composer/selector/ItemSelectorDlg.h"

#include "platform/settings/Registry.h"
#include "platform/shell/Shell.h"
#include "printlayout/composer/selector/SelectorResources.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

CItemSelectorDlg::CItemSelectorDlg(PlugInManager& manager, QWidget* parent) : QDialog(parent), manager_(manager) {}

CItemSelectorDlg::~CItemSelectorDlg()
{
    // The panes go before the worker; the worker's own destructor waits for its thread.
    if (worker_ && !stopped_)
        worker_->Stop();
}

void CItemSelectorDlg::InitDialog()
{
    if (initialised_)
        return;
    initialised_ = true;
    worker_ = std::make_unique<CThumbnailWorker>();
    setWindowTitle(QString::fromUtf8(selector::kSelectorTitle));
    auto* splitter = new QSplitter(this);
    folders_ = new CAddFolderView(splitter);
    folders_->SetOwner(this);
    files_ = new CAddFileView(manager_, splitter);
    files_->setFrameShape(QFrame::StyledPanel);
    files_->SetWorker(worker_.get());
    files_->SetFolderPane(folders_);
    files_->SetThumbnailSize(10, 75, 75);
    files_->SetViewType(4);
    files_->SetThumbnailSize(5, 75, 75);
    files_->setSelectionMode(QAbstractItemView::SingleSelection);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 3);

    auto* selectAll = new QPushButton(QString::fromUtf8("全選(&A)"), this);
    auto* view = new QPushButton(QString::fromUtf8("檢視(&V)"), this);
    selectAll->setObjectName("SelectAll");
    view->setObjectName("View");
    connect(selectAll, &QPushButton::clicked, this, [this] {
        files_->SelectAll();
        files_->setFocus();
    });
    connect(view, &QPushButton::clicked, this, [this] { files_->ViewSelection(); });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addWidget(selectAll);
    row->addWidget(view);
    row->addStretch(1);
    row->addWidget(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addLayout(row);
    resize(760, 480);

    if (folder_.empty())
        folder_ = shell::GetSpecialFolder(shell::SpecialFolder::Pictures);
    // A start folder not in the tree leaves it without a selection and the list empty.
    folders_->SelectPath(folder_);
    folders_->setFocus();
}

int CItemSelectorDlg::exec()
{
    InitDialog();
    return QDialog::exec();
}

void CItemSelectorDlg::accept()
{
    if (worker_ && !stopped_) {
        worker_->Stop();
        stopped_ = true;
    }
    if (LPCITEMIDLIST list = folders_ ? folders_->SelectedList() : nullptr) {
        const std::string path = shell::PathFromItemIdList(list);
        if (!path.empty())
            folder_ = path;
    }
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, kItemSelectorKey, KEY_WRITE, &key) == ERROR_SUCCESS) {
        const DWORD autoAdd = 0;
        // A failed write changes nothing the user sees.
        RegSetValueEx(key, "Auto Add Images", REG_DWORD, reinterpret_cast<const BYTE*>(&autoAdd), sizeof autoAdd);
        RegCloseKey(key);
    }
    results_.clear();
    if (files_) {
        std::vector<std::string> selected = files_->SelectedPaths();
        if (!selected.empty())
            results_.push_back(selected.front());
    }
    QDialog::accept();
}

void CItemSelectorDlg::reject()
{
    if (worker_ && !stopped_) {
        worker_->Stop();
        stopped_ = true;
    }
    QDialog::reject();
}

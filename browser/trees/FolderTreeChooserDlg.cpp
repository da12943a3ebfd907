#include "browser/trees/FolderTreeChooserDlg.h"

#include "browser/trees/TreeResources.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CFolderTreeChooserDlg::CFolderTreeChooserDlg(IViewFilterBrowser* browser, DataManager::CFolderTree* model,
                                             QWidget* parent)
    : DialogBase(parent), browser_(browser), model_(model)
{
    setWindowTitle(QString::fromUtf8(TreeString(IDS_CHOOSE_FOLDER_CAPTION)));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(QString::fromUtf8(TreeString(IDS_CHOOSE_FOLDER)), this);
    SetDlgCtrlID(text, IDS_CHOOSE_FOLDER);
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    SetDlgCtrlID(buttons->button(QDialogButtonBox::Ok), IDOK);
    SetDlgCtrlID(buttons->button(QDialogButtonBox::Cancel), IDCANCEL);
    buttons->button(QDialogButtonBox::Ok)->setEnabled(false);
    layout->addWidget(buttons);
    resize(330, 360);
}

CFolderTreeChooserDlg::~CFolderTreeChooserDlg()
{
    if (tree_)
        tree_->DetachFromModel();
    if (borrowed_)
        model_->SetNotifyWindow(previousNotifyWindow_);
}

BOOL CFolderTreeChooserDlg::OnInitDialog()
{
    if (!model_)
        return FALSE;
    tree_ = std::make_unique<CBaseFolderTreeCtrl>(browser_, model_, nullptr, 7, this);
    SetDlgCtrlID(tree_.get(), IDC_CHOOSER_TREE);
    static_cast<QVBoxLayout*>(layout())->insertWidget(1, tree_.get());
    previousNotifyWindow_ = model_->SetNotifyWindow(tree_->Handle());
    borrowed_ = true;
    // The model outlives the dialog: what it listed at an earlier opening may be out of date.
    tree_->ListFoldersAfresh();
    tree_->Create();
    // The caret follows the keyboard and the mouse alike; OK follows the caret.
    QObject::connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
                     [this] { OnSelectionChanged(); });
    tree_->selectionChanged = [this](CBaseTreeCtrl::Item, void*, int) { OnSelectionChanged(); };
    tree_->installEventFilter(this);
    tree_->viewport()->installEventFilter(this);
    tree_->setFocus();
    return FALSE;
}

bool CFolderTreeChooserDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress)
        userMoved_ = true;
    return DialogBase::eventFilter(watched, event);
}

bool CFolderTreeChooserDlg::IsOKEnabled() const
{
    const QWidget* ok = const_cast<CFolderTreeChooserDlg*>(this)->Item(IDOK);
    return ok && ok->isEnabled();
}

void CFolderTreeChooserDlg::OnSelectionChanged()
{
    CBaseTreeCtrl::Item caret = tree_ ? tree_->GetCaretItem() : nullptr;
    EnableDlgItem(this, IDOK, userMoved_ && caret && tree_->GetItemEntry(caret));
}

void CFolderTreeChooserDlg::OnOK()
{
    if (!tree_ || !tree_->GetCaretItem() || !IsOKEnabled())
        return;
    chosen_ = tree_->GetItemEntry(tree_->GetCaretItem());
    if (chosen_)
        EndDialog(IDOK);
}

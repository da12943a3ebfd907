#include "options/OptionsDlg.h"

#include "core/Options.h"
#include "core/ProgramHelp.h"
#include "core/WindowUtils.h"
#include "options/OptionsDlgTemplate.h"
#include "options/OptionsPages.h"
#include "options/OptionsResources.h"
#include "platform/settings/Registry.h"

#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>

namespace {

constexpr char kLastPageValue[] = "LastOptionPage";
constexpr char kLastPageNameValue[] = "LastOptionPageName";
constexpr int kBrowserPage = IDD_OPTIONS_BROWSER;
constexpr int kViewerPage = IDD_OPTIONS_VIEWER;
constexpr int kHelpTopic = 100000;

PhotoServerPageSource& PhotoServerSource()
{
    static PhotoServerPageSource source;
    return source;
}

} // namespace

struct COptionsDlg::Node {
    std::unique_ptr<COptionsDlgTemplate> page;
    QTreeWidgetItem* item = nullptr;
};

std::function<int()>& OptionsScreenDepth()
{
    static std::function<int()> depth = [] { return GetScreenColorDepth(); };
    return depth;
}

void SetPhotoServerPageSource(PhotoServerPageSource source)
{
    PhotoServerSource() = std::move(source);
}

void NoteCataloguePathChange(const std::string& previousPath)
{
    if (PhotoServerSource().noteCatalogueMove)
        PhotoServerSource().noteCatalogueMove(previousPath);
}

COptionsDlg::COptionsDlg(QWidget* parent, COptions* options, CDataManagerContext* context, int openedFromBrowser)
    : DialogBase(parent), options_(options), context_(context), openedFromBrowser_(openedFromBrowser)
{
    LoadTemplate(OptionsModule(), IDD_OPTIONS);
    Commands().On(IDC_OPT_RESET, [this] { OnReset(); });
    Commands().On(IDC_OPT_HELP, [] { OpenProgramHelp(kHelpTopic); });
}

// Pages go before the frame's own children, which would delete them a second time.
COptionsDlg::~COptionsDlg()
{
    if (auto* tree = qobject_cast<QTreeWidget*>(Item(IDC_OPT_TREE)))
        tree->disconnect(this);
    nodes_.clear();
}

BOOL COptionsDlg::OnInitDialog()
{
    if (auto* caption = qobject_cast<QLabel*>(Item(IDC_OPT_CAPTION))) {
        captionFont_ = std::make_unique<QFont>(caption->font());
        captionFont_->setPointSizeF(captionFont_->pointSizeF() * 2);
        captionFont_->setBold(true);
        captionFont_->setStyleHint(QFont::SansSerif, QFont::PreferAntialias);
        caption->setFont(*captionFont_);
    }
    if (QWidget* area = Item(IDC_OPT_PAGE_AREA)) {
        pageRect_ = area->geometry();
        area->hide();
    }
    BuildTree();
    if (initialPage_ == 0)
        initialPage_ = ReadLastPage();
    if (initialPage_ == 0)
        initialPage_ = openedFromBrowser_ ? kBrowserPage : kViewerPage;
    if (!CurrentPage())
        SelectPage(initialPage_);
    if (auto* tree = qobject_cast<QTreeWidget*>(Item(IDC_OPT_TREE)))
        connect(
            tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) { OnCurrentItemChanged(current, previous); });
    return TRUE;
}

void COptionsDlg::BuildTree()
{
    if (auto* tree = qobject_cast<QTreeWidget*>(Item(IDC_OPT_TREE))) {
        tree->setHeaderHidden(true);
        tree->setColumnCount(1);
    }
    for (OptionsPageEntry& entry : MakeOptionsPages(this, options_, context_, browser_, OptionsScreenDepth()())) {
        AddPage(std::move(entry.page), entry.parent);
        // The photo-sharing page stands after Colour management, before Database.
        if (entry.photoServerAfter) {
            const PhotoServerPageSource& source = PhotoServerSource();
            if (source.isInstalled && source.makePage && source.isInstalled())
                AddPage(source.makePage(this, options_, context_), -1);
        }
    }
}

void COptionsDlg::AddPage(std::unique_ptr<COptionsDlgTemplate> page, int parentIndex)
{
    if (!page)
        return;
    auto* tree = qobject_cast<QTreeWidget*>(Item(IDC_OPT_TREE));
    auto node = std::make_unique<Node>();
    const QString title = QString::fromStdString(page->Title());
    QTreeWidgetItem* parent = nullptr;
    if (parentIndex >= 0)
        for (const auto& other : nodes_)
            if (other->page->PageNumber() == parentIndex)
                parent = other->item;
    node->item = parent ? new QTreeWidgetItem(parent, {title}) : new QTreeWidgetItem({title});
    if (tree && !parent)
        tree->addTopLevelItem(node->item);
    node->item->setExpanded(true);
    if (parent)
        parent->setExpanded(true);
    node->page = std::move(page);
    const int number = node->page->PageNumber();
    nodes_.push_back(std::move(node));
    if (initialPage_ != 0 && number == initialPage_ && !CurrentPage())
        SelectPage(number);
}

std::vector<int> COptionsDlg::PageNumbers() const
{
    std::vector<int> numbers;
    for (const auto& node : nodes_)
        numbers.push_back(node->page->PageNumber());
    return numbers;
}

COptionsDlg::Node* COptionsDlg::NodeOf(const QTreeWidgetItem* item) const
{
    for (const auto& node : nodes_)
        if (node->item == item)
            return node.get();
    return nullptr;
}

COptionsDlgTemplate* COptionsDlg::FindPage(int pageNumber) const
{
    for (const auto& node : nodes_)
        if (node->page->PageNumber() == pageNumber)
            return node->page.get();
    return nullptr;
}

COptionsDlgTemplate* COptionsDlg::CurrentPage() const
{
    auto* tree = qobject_cast<QTreeWidget*>(const_cast<COptionsDlg*>(this)->Item(IDC_OPT_TREE));
    Node* node = tree ? NodeOf(tree->currentItem()) : nullptr;
    return node ? node->page.get() : nullptr;
}

bool COptionsDlg::SelectPage(int pageNumber)
{
    for (const auto& node : nodes_) {
        if (node->page->PageNumber() != pageNumber)
            continue;
        COptionsDlgTemplate* leaving = CurrentPage();
        if (leaving && leaving != node->page.get() && leaving->IsCreated() && !leaving->ValidatePage())
            return false;
        SelectItem(node->item);
        return true;
    }
    return false;
}

void COptionsDlg::SelectItem(QTreeWidgetItem* item)
{
    auto* tree = qobject_cast<QTreeWidget*>(Item(IDC_OPT_TREE));
    if (!tree)
        return;
    reverting_ = true; // the caller has asked the page being left already
    QTreeWidgetItem* previous = tree->currentItem();
    tree->setCurrentItem(item);
    reverting_ = false;
    if (Node* node = NodeOf(item)) {
        if (Node* old = NodeOf(previous); old && old != node && old->page->IsCreated())
            old->page->hide();
        ShowPage(node->page.get());
    }
}

void COptionsDlg::OnCurrentItemChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous)
{
    if (reverting_)
        return;
    Node* old = NodeOf(previous);
    if (old && old->page->IsCreated() && !old->page->ValidatePage()) {
        reverting_ = true;
        qobject_cast<QTreeWidget*>(Item(IDC_OPT_TREE))->setCurrentItem(previous);
        reverting_ = false;
        return;
    }
    if (old && old->page->IsCreated())
        old->page->hide();
    if (Node* node = NodeOf(current))
        ShowPage(node->page.get());
}

void COptionsDlg::ShowPage(COptionsDlgTemplate* page)
{
    page->Create(this, pageRect_);
    if (QWidget* area = Item(IDC_OPT_PAGE_AREA))
        page->stackUnder(area);
    SetDlgItemText(this, IDC_OPT_CAPTION, page->Title().c_str());
    page->show();
}

void COptionsDlg::OnOK()
{
    for (const auto& node : nodes_) {
        if (node->page->IsCreated() && !node->page->ValidatePage()) {
            SelectItem(node->item);
            return;
        }
    }
    SaveLastPage();
    bool modified = false;
    for (const auto& node : nodes_) {
        COptionsDlgTemplate* page = node->page.get();
        if (!page->IsCreated())
            continue;
        page->UpdateData(true);
        page->StorePage();
        if (page->IsModified()) {
            changeFlags_ = page->AddChangeFlags(changeFlags_);
            modified = true;
        }
    }
    EndDialog(modified ? IDOK : IDCANCEL);
}

void COptionsDlg::OnCancel()
{
    SaveLastPage();
    EndDialog(IDCANCEL);
}

void COptionsDlg::OnReset()
{
    if (ResourceMessageBox(OptionsModule(), IDS_OPT_RESET_WARNING, MB_ICONWARNING | MB_OKCANCEL, WindowHandle(this)) !=
        IDOK)
        return;
    ResetAllPages();
}

void COptionsDlg::ResetAllPages()
{
    for (const auto& node : nodes_) {
        COptionsDlgTemplate* page = node->page.get();
        const bool wasShown = page->IsCreated() && page->isVisible();
        page->Create(this, pageRect_);
        if (!wasShown && page != CurrentPage())
            page->hide();
        page->ResetPage();
        page->UpdateData(false);
    }
}

int COptionsDlg::ReadLastPage() const
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, kOptionsKeyPath, KEY_READ, &key) != ERROR_SUCCESS)
        return 0;
    DWORD value = 0;
    DWORD type = 0;
    DWORD size = sizeof(value);
    const LONG status = RegQueryValueEx(key, kLastPageValue, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS && type == REG_DWORD && size == sizeof(value) ? static_cast<int>(value) : 0;
}

void COptionsDlg::SaveLastPage() const
{
    COptionsDlgTemplate* page = CurrentPage();
    HKEY key = nullptr;
    if (!page || RegOpenKeyEx(HKEY_CURRENT_USER, kOptionsKeyPath, KEY_WRITE, &key) != ERROR_SUCCESS)
        return;
    const DWORD number = static_cast<DWORD>(page->PageNumber());
    RegSetValueEx(key, kLastPageValue, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof(number));
    const std::string& title = page->Title();
    RegSetValueEx(key, kLastPageNameValue, REG_SZ, reinterpret_cast<const BYTE*>(title.c_str()),
                  static_cast<DWORD>(title.size() + 1));
    RegCloseKey(key);
}

#pragma once
// COptionsDlg: the modal Options dialog, a tree of pages on the left and the chosen page on the
// right. Pages are made when the dialog starts, their windows the first time each is shown;
// OK validates and stores the pages that have windows and collects their change bits. The
// dialog changes the window's option areas in memory only: the caller reads changeFlags,
// columnsChanged and filtersChanged and refreshes itself.
//
// Threads: user-interface thread only.

#include "platform/base/Types.h"
#include "platform/ui/Dialogs.h"

#include <QRect>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDataManagerContext;
class COptions;
class COptionsDlgTemplate;
class IBrowser;
class QFont;
class QTreeWidgetItem;

class COptionsDlg : public DialogBase {
public:
    COptionsDlg(QWidget* parent, COptions* options, CDataManagerContext* context, int openedFromBrowser);
    ~COptionsDlg() override;

    // The page shown first (its dialog number); 0 lets the dialog choose.
    void SetInitialPage(int page) { initialPage_ = page; }
    // The window's browser, for the excluded-folders dialog of the Database page; set before
    // the dialog starts (null for windows without one).
    void SetBrowser(IBrowser* browser) { browser_ = browser; }

    int ChangeFlags() const { return changeFlags_; }
    int ColumnsChanged() const { return columnsChanged_; }
    int FiltersChanged() const { return filtersChanged_; }
    // Pages whose pickers or filters dialog saved a choice say so here.
    void SetColumnsChanged() { columnsChanged_ = 1; }
    void SetFiltersChanged() { filtersChanged_ = 1; }

    CDataManagerContext* Context() const { return context_; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    // The pages' numbers in tree order (pre-order).
    std::vector<int> PageNumbers() const;
    COptionsDlgTemplate* FindPage(int pageNumber) const;
    // The page shown now, null when none.
    COptionsDlgTemplate* CurrentPage() const;
    // Selects the page as a click in the tree does; false when the page being left refuses
    // or there is no such page.
    bool SelectPage(int pageNumber);
    // Button 4035 after the warning was confirmed: every page's defaults into its controls.
    void ResetAllPages();

private:
    struct Node;
    void BuildTree();
    void AddPage(std::unique_ptr<COptionsDlgTemplate> page, int parentIndex);
    int ReadLastPage() const;
    void SaveLastPage() const;
    void OnCurrentItemChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void ShowPage(COptionsDlgTemplate* page);
    void OnReset();
    Node* NodeOf(const QTreeWidgetItem* item) const;
    void SelectItem(QTreeWidgetItem* item);

    COptions* options_;
    CDataManagerContext* context_;
    IBrowser* browser_ = nullptr;
    int openedFromBrowser_;
    int initialPage_ = 0;
    int changeFlags_ = 0;
    int columnsChanged_ = 0;
    int filtersChanged_ = 0;
    QRect pageRect_;
    std::unique_ptr<QFont> captionFont_;
    std::vector<std::unique_ptr<Node>> nodes_; // tree order
    bool reverting_ = false;
};

// The screen's colour depth as the dialog sees it (the Dithering page is there only at 16 bits
// or fewer); tests put their own.
std::function<int()>& OptionsScreenDepth();

// The photo-sharing page comes from its own subsystem: whether its server is installed, and a
// maker of its page. Without a source the page is absent.
struct PhotoServerPageSource {
    std::function<bool()> isInstalled;
    std::function<std::unique_ptr<COptionsDlgTemplate>(QWidget* parent, COptions* options,
                                                       CDataManagerContext* context)>
        makePage;
    // Told of a new catalogue path (given the previous one) when the Database page stores it.
    std::function<void(const std::string& previousPath)> noteCatalogueMove;
};
void SetPhotoServerPageSource(PhotoServerPageSource source);
// Passes a stored catalogue path change on to the photo-sharing component, when there is one.
void NoteCataloguePathChange(const std::string& previousPath);

#include "options/OptionsPages.h"

#include "options/OptionsResources.h"

std::vector<OptionsPageEntry> MakeOptionsPages(QWidget* parent, COptions* options, CDataManagerContext* context,
                                               IBrowser* browser, int screenDepth)
{
    std::vector<OptionsPageEntry> pages;
    auto add = [&pages](std::unique_ptr<COptionsDlgTemplate> page, int parentPage = -1, bool server = false) {
        pages.push_back({std::move(page), parentPage, server});
    };
    add(std::make_unique<COptionsNewDisplayDlg>(parent, options));
    if (screenDepth <= 16)
        add(std::make_unique<COptionsDisplayDitherDlg>(parent, options, screenDepth));
    add(std::make_unique<COptionsNewBrowserDlg>(parent, options));
    add(std::make_unique<COptionsNewFilelistDlg>(parent, options));
    add(std::make_unique<COptionsNewThumbnailDisplayDlg>(parent, options, context), IDD_OPTIONS_FILELIST);
    add(std::make_unique<COptionsThumbnailAppearance>(parent, options), IDD_OPTIONS_FILELIST);
    add(std::make_unique<COptionsDetailsDlg>(parent, options, context), IDD_OPTIONS_FILELIST);
    add(std::make_unique<COptionsNewUIDlg>(parent, options));
    add(std::make_unique<COptionsFolderDlg>(parent, options));
    add(std::make_unique<COptionsCategoriesDlg>(parent, options));
    add(std::make_unique<COptionsCalendarDlg>(parent, options));
    add(std::make_unique<COptionsNewFileMgmtDlg>(parent, options));
    add(std::make_unique<COptionsColorMgtDlg>(parent, options));
    pages.back().photoServerAfter = true;
    add(std::make_unique<COptionsNewDatabaseDlg>(parent, options, browser));
    add(std::make_unique<COptionsNewViewerDlg>(parent, options));
    add(std::make_unique<COptionsNewViewerWndDlg>(parent, options), IDD_OPTIONS_VIEWER);
    return pages;
}

#include "browser/taskpane/StateManager.h"

#include "browser/taskpane/TaskPaneResources.h"
#include "core/XmlBinding.h"
#include "platform/modules/Module.h"

#include <QApplication>
#include <QFontMetrics>

#include <filesystem>

// ---- CLumvexState ---------------------------------------------------------------------------

bool CLumvexState::AddCommand(std::unique_ptr<CLumvexCommand> command)
{
    if (!command)
        return false;
    commands_.push_back(std::move(command));
    return true;
}

void CLumvexState::MeasureCommands()
{
    if (measured_)
        return;
    const QFontMetrics metrics(QApplication::font());
    for (const auto& command : commands_) {
        const QString text = QString::fromStdString(command->button->GetText());
        command->button->SetTextSize(metrics.horizontalAdvance(text), metrics.height());
    }
    measured_ = 1;
}

void CLumvexState::SkipHidden()
{
    while (!IsAtEnd() && !commands_[static_cast<std::size_t>(cursor_)]->visible)
        ++cursor_;
}

void CLumvexState::MoveFirstVisible()
{
    cursor_ = 0;
    SkipHidden();
}

void CLumvexState::MoveNextVisible()
{
    ++cursor_;
    SkipHidden();
}

std::vector<CLumvexCommand*> CLumvexState::VisibleCommands() const
{
    std::vector<CLumvexCommand*> visible;
    for (const auto& command : commands_)
        if (command->visible)
            visible.push_back(command.get());
    return visible;
}

// ---- CStateManager --------------------------------------------------------------------------

namespace {

struct PlainCommand {
    const char* name;
    UINT id;
    int category;
};

using C = CStateManager::CommandCategory;

const PlainCommand kPlainCommands[] = {
    {"FILE_NEW_FOLDER", 2025, C::kFile}, {"FILE_NEW_SHORTCUT", 2026, C::kFile}, {"FILE_NEW_WINDOW", 2024, C::kFile},
    {"FILE_OPEN", 2102, C::kFile}, {"FILE_ADDTOFAVOURITES", 2027, C::kFile}, {"FILE_ACQUIREIMAGES", 2028, C::kFile},
    {"FILE_EMAIL", 2071, C::kFile}, {"FILE_SHELLOPEN", 2185, C::kFile}, {"FILE_SHELLEDIT", 2186, C::kFile},
    {"FILE_PROPERTIES", 2029, C::kFile}, {"FILE_EXIT", 2030, C::kFile},

    {"EDIT_COPY", 2104, C::kEdit}, {"EDIT_CUT", 2103, C::kEdit}, {"EDIT_PASTE", 2105, C::kEdit},
    {"EDIT_DELETE", 2031, C::kEdit}, {"EDIT_RENAME", 2032, C::kEdit}, {"EDIT_ADDTOIMAGEBASKET", 2144, C::kEdit},
    {"EDIT_COPYIMAGE", 2036, C::kEdit}, {"EDIT_COPYTOFOLDER", 2033, C::kEdit}, {"EDIT_MOVETOFOLDER", 2034, C::kEdit},
    {"EDIT_DESCRIBE", 2412, C::kEdit}, {"EDIT_SEARCH", 2035, C::kEdit}, {"EDIT_SELECTALL", 2037, C::kEdit},
    {"EDIT_SELECTALLFILES", 2038, C::kEdit}, {"EDIT_SELECTALLIMAGES", 2039, C::kEdit},
    {"EDIT_SELECTNONE", 2040, C::kEdit}, {"EDIT_INVERTSELECTION", 2494, C::kEdit},
    {"EDIT_CLEAR_IMAGEBASKET", 2381, C::kEdit}, {"AUTO_EXPOSURE", 2163, C::kEdit},

    {"VIEW_FOLDERTREE", 2000, C::kView}, {"VIEW_CATEGORYTREE", 2001, C::kView}, {"VIEW_SEARCHBAR", 2006, C::kView},
    {"VIEW_CALENDAR", 2004, C::kView}, {"VIEW_PREVIEW", 2005, C::kView}, {"VIEW_PROPERTIES", 2003, C::kView},
    {"VIEW_MENU", 2149, C::kView}, {"VIEW_TOOLBAR", 2150, C::kView}, {"VIEW_FULLSCREEN", 2075, C::kView},
    {"VIEW_FILTERS", 2061, C::kView}, {"VIEW_RESETLAYOUT", 2107, C::kView}, {"VIEW_REFRESHFILELIST", 2398, C::kView},
    {"VIEW_AUTOCHECKFORNEWFILES", 2399, C::kView}, {"VIEW_REFRESH", 2143, C::kView}, {"VIEW_IMAGE", 2137, C::kView},
    {"VIEW_IMAGES", 2142, C::kView}, {"BROWSEFOLDER", 2139, C::kView},

    {"CREATE_CORVANTINE", 2193, C::kCreate}, {"CREATE_CORVANTINE_SAVER", 2196, C::kCreate},
    {"CREATE_CREATECD", 2060, C::kCreate}, {"CREATE_ARCHIVE", 2070, C::kCreate},
    {"CREATE_CONTACTSHEET", 2068, C::kCreate}, {"CREATE_ORVENDI", 2072, C::kCreate},
    {"CREATE_HTMLALBUM", 2069, C::kCreate}, {"CREATE_SLIDESHOW", 2042, C::kCreate},
    {"CREATE_SLIDESHOWCONFIG", 2201, C::kCreate}, {"CREATE_SCREENSAVER", 2049, C::kCreate},

    {"TOOLS_BATCHCONVERT", 2043, C::kManage}, {"TOOLS_BATCHROTATE", 2044, C::kManage},
    {"TOOLS_BATCHRESIZE", 2045, C::kManage}, {"TOOLS_BATCHEXPOSURE", 2046, C::kManage},
    {"TOOLS_BATCHTIMESTAMP", 2047, C::kManage}, {"TOOLS_BATCHRENAME", 2220, C::kManage},
    {"TOOLS_FINDDUPLICATES", 2073, C::kManage}, {"TOOLS_GENERATEFILELIST", 2048, C::kManage},
    {"TOOLS_DESKTOPGRAB", 2396, C::kManage}, {"TOOLS_DEVICEDETECTOR", 2413, C::kManage},
    {"TOOLS_OPTIONS", 2050, C::kManage}, {"TOOLS_PLUGINSETTINGS", 2051, C::kManage},
    {"TOOLS_FILEASSOC", 2052, C::kManage}, {"TOOLS_COMPAREIMAGES", 2528, C::kManage},
    {"ROTATECCW", 2156, C::kManage}, {"ROTATECW", 2155, C::kManage},

    {"DATABASE_CATALOGFILES", 2053, C::kDatabase}, {"PREVIMAGE", 2154, C::kDatabase},
    {"NEXTIMAGE", 2153, C::kDatabase}, {"RATING_1", 2115, C::kDatabase}, {"RATING_2", 2116, C::kDatabase},
    {"RATING_3", 2117, C::kDatabase}, {"RATING_4", 2118, C::kDatabase}, {"RATING_5", 2119, C::kDatabase},

    {"FT_NEWAMBRYX", 2082, C::kFolders}, {"FT_UPDATEAMBRYX", 2382, C::kFolders},
    {"CT_NEWCATEGORY", 2083, C::kCategories}, {"CT_REMOVECATEGORY", 2086, C::kCategories},

    {"CALENDAR_YEAR_VIEW", 2146, C::kCalendar}, {"CALENDAR_MONTH_VIEW", 2147, C::kCalendar},
    {"CALENDAR_DAY_VIEW", 2148, C::kCalendar}, {"CAL_MOVETO_PREV_DATE", 2377, C::kCalendar},
    {"CAL_MOVETO_NEXT_DATE", 2378, C::kCalendar},
};

// A drop-down button taken from a popup of the context-menu collection 400 by position.
struct DropDownCommand {
    const char* name;
    int position;
    UINT number;
    int category;
};

const DropDownCommand kContextDropDowns[] = {
    {"RATING_MENU", 11, 2115, C::kDatabase},  {"TOOLS_WALLPAPER", 10, 2264, C::kManage},
    {"TOOLS_IMAGEAUDIO", 8, 0, C::kManage},   {"VIEW_SORTMENU", 0, 2063, C::kView},
    {"VIEW_VIEWMODES", 1, 2062, C::kView},    {"MATCH_ANY_ALL", 6, 2087, C::kCategories},
};

const char* const kCategoryNames[] = {"File",   "Edit",    "View",    "Create",  "Manage",
                                      "Database", "Folders", "Categories", "Calendar"};

const char* const kStateNames[] = {
    "FolderPane_FolderSelected",
    "FolderPane_AmbryxSelected",
    "FolderPane_FavoriteSelected",
    "FolderPane_NoSelection",
    "CategoryPane_Locked",
    "CategoryPane_Locked_CanAddSubCats",
    "CategoryPane_NormalCategory",
    "CategoryPane_ImageWell",
    "CalendarPane_DayView",
    "CalendarPane_MonthView",
    "CalendarPane_YearView",
    "PropertyPane_NoSelection",
    "PropertyPane_SingleImageSelected",
    "PropertyPane_SingleImageSelected_NoEdit",
    "PropertyPane_MultipleImagesSelected",
    "PropertyPane_MultipleImagesSelected_NoEdit",
    "PropertyPane_MixedSelection",
    "PropertyPane_MixedSelection_NoEdit",
    "FileList_NoSelection",
    "ImageBasket_NoSelection",
    "ImageBasket_SingleImageSelected",
    "ImageBasket_SingleImageSelected_Ambryx",
    "ImageBasket_SingleImageSelected_Archive",
    "ImageBasket_MultipleImagesSelected",
    "ImageBasket_MultipleImagesSelected_Ambryx",
    "ImageBasket_MultipleImagesSelected_Archive",
    nullptr, // 26 never occurs
    "SearchPane",
    "FileList_SingleImageSelected",
    "FileList_SingleImageSelected_NonEncodable",
    "FileList_SingleImageSelected_Ambryx",
    "FileList_SingleImageSelected_Archive",
    "FileList_MultipleImagesSelected",
    "FileList_MultipleImagesSelected_NonEncodable",
    "FileList_MultipleImagesSelected_Ambryx",
    "FileList_MultipleImagesSelected_Archive",
    "FileList_FolderSelected",
    "FileList_FolderSelected_Ambryx",
    "FileList_FolderSelected_Archive",
    "FileList_MixedSelection",
    "FileList_MixedSelection_Ambryx",
    "FileList_MixedSelection_Archive",
};

constexpr const char* kStatesFileName = "LumvexStates.xml";

} // namespace

CStateManager::CStateManager(IBrowser* owner) : CStateManager(owner, DefaultStatesPath()) {}

CStateManager::CStateManager(IBrowser* owner, const std::string& statesPath) : owner_(owner)
{
    for (int i = 0; i < static_cast<int>(std::size(kCategoryNames)); ++i)
        categoryNames_[i] = kCategoryNames[i];
    BuildCommandTable();
    LoadStates(statesPath);
}

CStateManager::~CStateManager() = default;

const std::map<std::string, int>& CStateManager::StateNameTable()
{
    static const std::map<std::string, int> table = [] {
        std::map<std::string, int> names;
        for (int id = 0; id < static_cast<int>(std::size(kStateNames)); ++id)
            if (kStateNames[id])
                names.emplace(kStateNames[id], id);
        return names;
    }();
    return table;
}

int CStateManager::FindStateId(const std::string& name)
{
    const auto& table = StateNameTable();
    auto found = table.find(name);
    return found == table.end() ? -1 : found->second;
}

CDDBarButton* CStateManager::FindCommand(const std::string& name) const
{
    auto found = commands_.find(name);
    return found == commands_.end() ? nullptr : found->second.get();
}

void CStateManager::BuildCommandTable()
{
    const HINSTANCE module = TaskPaneResources();
    for (const PlainCommand& row : kPlainCommands)
        commands_[row.name] = std::make_unique<CDDBarButton>(row.id, row.category);

    auto dropDown = [this](const char* name, const std::string& text, int category, SubMenuRef popup, UINT number) {
        commands_[name] = std::make_unique<CDDBarMenuButton>(text, category, popup, number);
    };
    for (const DropDownCommand& row : kContextDropDowns) {
        std::string title;
        SubMenuRef popup = FindPopupMenu(module, IDR_CONTEXT_MENUS, row.position, &title);
        dropDown(row.name, title.substr(0, 259), row.category, popup, row.number);
    }
    const char* setCategory = FindResourceString(module, IDS_SET_CATEGORY);
    dropDown("ADD_TO_CAT", ButtonText(setCategory), C::kDatabase, FindPopupMenu(module, IDR_CONTEXT_MENUS, 16),
             IDS_SET_CATEGORY);
    std::string syncTitle;
    SubMenuRef sync = FindPopupMenu(module, IDR_BROWSER_MAIN_MENU, 6, &syncTitle);
    dropDown("SYNC_MENU", syncTitle.substr(0, 259), C::kFile, sync, 2542);
    const char* share = FindResourceString(module, IDS_SHARE_WITH_SERVER);
    dropDown("FILE_SHAREWITHQOR", ButtonText(share), C::kFile, FindPopupMenu(module, IDR_SHARE_MENU, 0),
             IDS_SHARE_WITH_SERVER);
    commands_["EDITIMAGE"] =
        std::make_unique<CDDBarMenuButton>(2138, C::kManage, FindPopupMenu(module, IDR_EDITORS_MENU, 0));
    commands_["FILE_PRINT"] =
        std::make_unique<CDDBarMenuButton>(2106, C::kFile, FindPopupMenu(module, IDR_PRINT_MENU, 0));
}

std::string CStateManager::DefaultStatesPath()
{
    return (std::filesystem::path(modules::DataFolder()) / kStatesFileName).string();
}

void CStateManager::LoadStates(const std::string& path)
{
    xmlBFileContext context;
    std::unique_ptr<xmlStateCollection> document(ReadLumvexStatesFile(path.c_str(), context));
    if (!document)
        return;
    for (int i = 0; i < document->GetStateCount(); ++i) {
        const xmlState* element = document->GetState(i);
        if (!element || !element->Name)
            continue;
        const int id = FindStateId(*element->Name);
        if (id < 0)
            continue;
        auto state = std::make_unique<CLumvexState>(id, *element->Name);
        for (int c = 0; c < element->GetCommandCount(); ++c) {
            const xmlCommand* command = element->GetCommand(c);
            if (!command || !command->Name)
                continue;
            if (CDDBarButton* button = FindCommand(*command->Name))
                state->AddCommand(std::make_unique<CLumvexCommand>(button, command->Visible ? 1 : 0, *command->Name));
        }
        states_.push_back(std::move(state));
    }
}

CLumvexState* CStateManager::FindState(int id) const
{
    for (const auto& state : states_)
        if (state->GetStateId() == id)
            return state.get();
    return nullptr;
}

void CStateManager::SetCurrentState(int id)
{
    current_ = FindState(id);
    if (current_)
        current_->MeasureCommands();
}

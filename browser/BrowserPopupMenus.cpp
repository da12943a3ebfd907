#include "browser/BrowserPopupMenus.h"

#include "browser/BrowserExternal.h" // the editors command

#include "platform/files/Paths.h"
#include "plugins/extensions/CommandExtensionTable.h"

#include <QAction>
#include <QFont>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPolygon>

#include <algorithm>

namespace {

constexpr BYTE kKindDevice = 255;
constexpr BYTE kKindProject = 1;
constexpr BYTE kKindNone = 255;

// The separator that the items of a fixed menu list as command 0.
constexpr UINT kSeparator = 0;

const char* const kMoreCategories = "更多(&M)";
const char* const kRemoveAllCategories = "移除所有類別(&R)";

// The fixed sub-menus the placeholders stand for.
const UINT kListModes[] = {2014, 2013, 2008, 2012, 2009, 2010, 2011, kSeparator, 2041};
const UINT kBatchTools[] = {2043, 2044, 2045, 2046, 2047};
const UINT kSortTail[] = {2182, 2422, kSeparator, 2401, 2402, kSeparator, 2183};
const UINT kImport[] = {2028, 2532, 2538, kSeparator, 2863, kSeparator, 2413, kSeparator};

// The photo-sharing sub-menu. Its commands stand in no other menu, so its items bring their own
// texts. Its update handlers give a row another text while it holds (stop sharing, stop the
// server) and this one back after, since the sub-menu stays filled from one opening to the next.
struct PopupMenusItem {
    UINT id;
    const char* text;
};
const PopupMenusItem kSharing[] = {
    {2851, "共用所選的項目(&H)..."}, {2853, "共用內容(&P)..."},    {kSeparator, nullptr},
    {2852, "告訴朋友(&T)..."},       {2861, "前往我的網頁(&G)"},    {kSeparator, nullptr},
    {2855, "共用設定(&E)..."},       {2856, "網頁設定(&W)..."},     {kSeparator, nullptr},
    {2854, "伺服器選項(&O)..."},     {2857, "啟動共用伺服器(&S)"},
};

// The print-layout plug-in: either release of it provides the command.
const char* const kPrintLayoutPlugIns[] = {"CX_Tessaline31.zpm", "CX_Tessaline3.zpm"};

QAction* FindCommand(const QMenu& menu, UINT id)
{
    for (QAction* action : menu.actions())
        if (MenuCommandOf(action) == id)
            return action;
    return nullptr;
}

bool Holds(const QMenu& menu, UINT id)
{
    return FindCommand(menu, id) != nullptr;
}

void Clear(QMenu& menu)
{
    // The frame's actions are shared with other menus: they leave the menu, only what the menu
    // made itself goes with it.
    const QList<QAction*> actions = menu.actions();
    for (QAction* action : actions) {
        menu.removeAction(action);
        if (action->parent() == &menu)
            action->deleteLater();
    }
}

template <std::size_t N>
void AddCommands(QMenu& menu, IPopupMenuSource& source, const UINT (&ids)[N])
{
    for (UINT id : ids) {
        if (id == kSeparator)
            menu.addSeparator();
        else if (QAction* action = source.CommandAction(id, {}))
            menu.addAction(action);
    }
}

template <std::size_t N>
void ReplaceBy(QMenu& menu, IPopupMenuSource& source, const UINT (&ids)[N])
{
    Clear(menu);
    AddCommands(menu, source, ids);
}

QAction* AddCommand(QMenu& menu, IPopupMenuSource& source, UINT id, const std::string& text, QAction* before)
{
    QAction* action = source.CommandAction(id, QString::fromStdString(text));
    if (action)
        menu.insertAction(before, action);
    return action;
}

template <std::size_t N>
void ReplaceBy(QMenu& menu, IPopupMenuSource& source, const PopupMenusItem (&items)[N])
{
    Clear(menu);
    for (const PopupMenusItem& item : items) {
        if (item.id == kSeparator)
            menu.addSeparator();
        else
            AddCommand(menu, source, item.id, item.text, nullptr);
    }
}

// ---- Categories

// Items of the "more" commands leave their place for the "more" sub-menu; an item with any
// other command past the category range would run a command it does not mean and goes; sub-menus
// left empty go as well.
void CollectOverflow(QMenu& menu, std::vector<QAction*>& overflow)
{
    const QList<QAction*> actions = menu.actions();
    for (QAction* action : actions) {
        if (QMenu* sub = action->menu()) {
            CollectOverflow(*sub, overflow);
            bool empty = true;
            for (QAction* left : sub->actions())
                empty = empty && left->isSeparator();
            if (empty)
                menu.removeAction(action);
            continue;
        }
        const UINT id = MenuCommandOf(action);
        if (id <= ID_CATEGORY_MENU_LAST)
            continue;
        menu.removeAction(action);
        if (IsCategoryMenuCommand(id))
            overflow.push_back(action);
        else
            action->deleteLater();
    }
}

// The checked image (a tick) and the partly-checked one (a filled square), drawn once.
QIcon CategoryMarkIcon(bool checked)
{
    static const QIcon icons[2] = {[] {
                                       QPixmap pixmap(16, 16);
                                       pixmap.fill(Qt::transparent);
                                       QPainter painter(&pixmap);
                                       painter.fillRect(QRect(4, 4, 8, 8), QColor(64, 64, 64));
                                       return QIcon(pixmap);
                                   }(),
                                   [] {
                                       QPixmap pixmap(16, 16);
                                       pixmap.fill(Qt::transparent);
                                       QPainter painter(&pixmap);
                                       painter.setRenderHint(QPainter::Antialiasing);
                                       painter.setPen(QPen(QColor(0, 0, 0), 2));
                                       painter.drawPolyline(QPolygon({QPoint(3, 8), QPoint(7, 12), QPoint(13, 4)}));
                                       return QIcon(pixmap);
                                   }()};
    return icons[checked ? 1 : 0];
}

void MarkCategory(QAction* action, int status)
{
    if (status == 0 || status < 0) {
        action->setIcon({});
        action->setIconVisibleInMenu(false);
        return;
    }
    action->setIcon(CategoryMarkIcon(status == 2));
    action->setIconVisibleInMenu(true);
    action->setProperty("categoryStatus", status);
}

void MarkCategories(QMenu& menu, IPopupMenuSource& source)
{
    for (QAction* action : menu.actions()) {
        if (QMenu* sub = action->menu()) {
            MarkCategories(*sub, source);
            continue;
        }
        const UINT id = MenuCommandOf(action);
        if (!IsCategoryMenuCommand(id))
            continue;
        const int status = source.CategoryStatus(id);
        if (status >= 0)
            MarkCategory(action, status);
    }
}

void BuildCategories(QMenu& menu, IPopupMenuSource& source)
{
    Clear(menu);
    QMenu built;
    if (!source.BuildCategoryMenu(built))
        return;
    std::vector<QAction*> overflow;
    CollectOverflow(built, overflow);
    for (QAction* action : built.actions()) {
        built.removeAction(action);
        action->setParent(&menu);
        if (QMenu* sub = action->menu())
            sub->setParent(&menu, sub->windowFlags());
        menu.addAction(action);
    }
    if (!overflow.empty()) {
        auto* more = new QMenu(QString::fromUtf8(kMoreCategories), &menu);
        for (QAction* action : overflow) {
            action->setParent(more);
            more->addAction(action);
        }
        menu.addMenu(more);
    }
    menu.addSeparator();
    AddCommand(menu, source, ID_CATEGORY_MENU_REMOVE_ALL, kRemoveAllCategories, nullptr);
}

// ---- Sort, editors, plug-ins

void BuildSortMenu(QMenu& menu, IPopupMenuSource& source)
{
    Clear(menu);
    const std::vector<std::string> columns = source.SortColumnNames();
    for (std::size_t i = 0; i < columns.size(); ++i)
        AddCommand(menu, source, ID_SORT_FIRST_COLUMN + static_cast<UINT>(i), columns[i], nullptr);
    const std::string user = source.UserSortFieldName();
    if (!user.empty())
        AddCommand(menu, source, ID_SORT_USER_FIELD, user, nullptr);
    AddCommands(menu, source, kSortTail);
}

void BuildEditorsMenu(QMenu& menu, IPopupMenuSource& source)
{
    Clear(menu);
    if (const STable_PhotoEditor* editors = source.Editors()) {
        for (std::int32_t i = 0; i < editors->GetCount(); ++i) {
            QAction* action =
                AddCommand(menu, source, kFirstEditorCommand + static_cast<UINT>(i), (*editors)[i]->name, nullptr);
            if (action) {
                QFont font = action->font();
                font.setBold(i == editors->GetDefaultIndex());
                action->setFont(font);
            }
        }
    }
    menu.addSeparator();
    AddCommand(menu, source, ID_CONFIGURE_EDITORS, {}, nullptr);
}

void BuildFamilyMenu(QMenu& menu, IPopupMenuSource& source, const PlugInHelpFamily& family)
{
    Clear(menu);
    const std::vector<std::string> names = source.PlugInDescriptions(family.placeholder);
    // A family's range of commands bounds its items.
    for (std::size_t i = 0; i < names.size() && family.firstCommand + i <= family.lastCommand; ++i)
        AddCommand(menu, source, family.firstCommand + static_cast<UINT>(i), names[i], nullptr);
}

// The items of the fixed command-plug-in rows whose module lacks the row's command leave the
// menu.
void RemoveMissingKnownCommands(QMenu& menu, IPopupMenuSource& source)
{
    for (const KnownCommandPlugIn& row : KnownCommandPlugIns())
        if (!source.HasCommandPlugIn(row.fileName, row.commandIndex))
            if (QAction* action = FindCommand(menu, row.commandId))
                menu.removeAction(action);
}

void BuildCreateMenu(QMenu& menu, IPopupMenuSource& source)
{
    RemoveMissingKnownCommands(menu, source);
    if (QAction* placeholder = FindCommand(menu, ID_POPUP_CREATE))
        menu.removeAction(placeholder);
    // A separator of an earlier opening goes with the plug-in items it led.
    const QList<QAction*> actions = menu.actions();
    for (QAction* action : actions)
        if (action->property("createPlugIn").toBool()) {
            menu.removeAction(action);
            if (action->parent() == &menu)
                action->deleteLater();
        }
    bool first = true;
    for (const PlugInMenuItem& item : source.CreateMenuPlugIns()) {
        if (first) {
            menu.addSeparator()->setProperty("createPlugIn", true);
            first = false;
        }
        if (QAction* action = AddCommand(menu, source, item.id, item.text, nullptr))
            action->setProperty("createPlugIn", true);
    }
    // The placeholder stays recognisable for the next opening, out of sight.
    if (QAction* placeholder = source.CommandAction(ID_POPUP_CREATE, {})) {
        placeholder->setVisible(false);
        menu.addAction(placeholder);
    }
}

// ---- Synchronisation

// The records of earlier openings are taken away first; then the records of the kind, the last
// one first, go before the item at the position, with one separator: before them for the
// projects, after them for the devices.
void InsertSyncRecords(QMenu& menu, IPopupMenuSource& source, UINT first, UINT last, int position, bool devices)
{
    const QList<QAction*> actions = menu.actions();
    for (QAction* action : actions)
        if (action->property("syncRecord").toBool()) {
            menu.removeAction(action);
            if (action->parent() == &menu)
                action->deleteLater();
        }
    std::vector<CDBSyncDeviceRec> records;
    if (!source.ReadSyncList(&records))
        return;
    const std::vector<const CDBSyncDeviceRec*> numbered = NumberedSyncRecords(records, devices);
    if (numbered.empty())
        return;
    QList<QAction*> made;
    for (std::size_t i = numbered.size(); i-- > 0;) {
        const UINT id = first + static_cast<UINT>(i);
        if (id > last)
            continue;
        if (QAction* action = source.CommandAction(id, QString::fromStdString(numbered[i]->name)))
            made.append(action);
    }
    auto* separator = new QAction(&menu);
    separator->setSeparator(true);
    if (devices)
        made.append(separator);
    else
        made.prepend(separator);
    const QList<QAction*> left = menu.actions();
    QAction* before = position < left.size() ? left[position] : nullptr;
    for (QAction* action : made) {
        action->setProperty("syncRecord", true);
        menu.insertAction(before, action);
    }
}

} // namespace

UINT MenuCommandOf(const QAction* action)
{
    if (!action || action->isSeparator() || action->menu())
        return 0;
    bool ok = false;
    const uint id = action->data().toUInt(&ok);
    return ok ? id : 0;
}

UINT CategoryMenuCommand(UINT number)
{
    if (number <= ID_CATEGORY_MENU_LAST)
        return number;
    const UINT past = number - ID_CATEGORY_MENU_LAST - 1;
    return past <= ID_CATEGORY_MORE_LAST - ID_CATEGORY_MORE_FIRST ? ID_CATEGORY_MORE_FIRST + past : 0;
}

bool IsCategoryMenuCommand(UINT id)
{
    return (id >= ID_CATEGORY_MENU_FIRST && id <= ID_CATEGORY_MENU_LAST) ||
           (id >= ID_CATEGORY_MORE_FIRST && id <= ID_CATEGORY_MORE_LAST);
}

const char* SharingMenuText(UINT id)
{
    for (const PopupMenusItem& item : kSharing)
        if (item.id == id && id != kSeparator)
            return item.text;
    return "";
}

bool PreparePopupMenu(QMenu& menu, IPopupMenuSource& source)
{
    if (Holds(menu, ID_POPUP_SET_CATEGORY))
        BuildCategories(menu, source);
    MarkCategories(menu, source);

    if (Holds(menu, ID_POPUP_LIST_MODES)) {
        ReplaceBy(menu, source, kListModes);
        return true;
    }
    if (Holds(menu, ID_POPUP_SORT)) {
        BuildSortMenu(menu, source);
        return true;
    }
    if (Holds(menu, ID_POPUP_MODIFY)) {
        ReplaceBy(menu, source, kBatchTools);
        return true;
    }
    if (QAction* printLayout = FindCommand(menu, ID_POPUP_PRINT_LAYOUT)) {
        bool present = false;
        for (const char* file : kPrintLayoutPlugIns)
            present = present || source.HasCommandPlugIn(file, 0);
        printLayout->setVisible(present);
    }
    if (Holds(menu, ID_POPUP_EDITORS)) {
        BuildEditorsMenu(menu, source);
        return true;
    }
    if (QAction* help = FindCommand(menu, ID_POPUP_PLUGIN_HELP)) {
        source.InsertPlugInHelpMenus(menu, help);
        menu.removeAction(help);
        return true;
    }
    for (const PlugInHelpFamily& family : kPlugInHelpFamilies)
        if (Holds(menu, family.placeholder)) {
            BuildFamilyMenu(menu, source, family);
            // The family stays recognisable for the next opening.
            if (QAction* mark = source.CommandAction(family.placeholder, {})) {
                mark->setVisible(false);
                menu.addAction(mark);
            }
            return true;
        }

    if (Holds(menu, ID_POPUP_SHARING))
        ReplaceBy(menu, source, kSharing);
    if (QAction* send = FindCommand(menu, ID_POPUP_SEND)) {
        send->setVisible(false);
        RemoveMissingKnownCommands(menu, source);
    }
    if (Holds(menu, ID_POPUP_SYNC_PROJECTS))
        InsertSyncRecords(menu, source, ID_SYNC_PROJECT_FIRST, ID_SYNC_PROJECT_LAST, 1, false);
    if (Holds(menu, ID_POPUP_CREATE)) {
        BuildCreateMenu(menu, source);
        return true;
    }
    if (Holds(menu, ID_POPUP_IMPORT))
        InsertSyncRecords(menu, source, ID_SYNC_DEVICE_FIRST, ID_SYNC_DEVICE_LAST, 4, true);
    if (Holds(menu, ID_POPUP_IMPORT_BUTTON))
        ReplaceBy(menu, source, kImport);
    return true;
}

// ---- Synchronisation records

bool IsSyncDevice(const CDBSyncDeviceRec& record)
{
    return record.isPush == kKindDevice && record.isPull == kKindNone;
}

bool IsSyncProject(const CDBSyncDeviceRec& record)
{
    return record.isPush == kKindProject && record.isPull == kKindNone;
}

std::vector<const CDBSyncDeviceRec*> NumberedSyncRecords(const std::vector<CDBSyncDeviceRec>& records, bool devices)
{
    std::vector<const CDBSyncDeviceRec*> numbered;
    for (const CDBSyncDeviceRec& record : records)
        if ((devices ? IsSyncDevice(record) : IsSyncProject(record)) && record.GetData() && record.GetLength() > 0)
            numbered.push_back(&record);
    return numbered;
}

std::uint32_t ParseDeviceSerial(const std::string& text)
{
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    if (at < text.size() && text[at] == '+')
        ++at;
    std::uint32_t serial = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
        serial = serial * 10u + static_cast<std::uint32_t>(text[at] - '0');
    return serial;
}

std::string FindSyncDeviceRoot(std::uint32_t serial, const std::vector<files::VolumeInfo>& volumes)
{
    for (const files::VolumeInfo& volume : volumes)
        if (volume.removable && volume.serial == serial)
            return volume.root;
    return {};
}

std::vector<files::VolumeInfo> MountedVolumes()
{
    std::vector<files::VolumeInfo> volumes;
    std::vector<files::MountEntry> mounts;
    if (files::ReadMountTable(&mounts) != ERROR_SUCCESS)
        return volumes;
    for (const files::MountEntry& mount : mounts) {
        if (!files::IsUserVisibleMount(mount))
            continue;
        files::VolumeInfo info;
        if (files::GetVolumeInfo(mount.mountPoint, &info) == ERROR_SUCCESS)
            volumes.push_back(info);
    }
    return volumes;
}

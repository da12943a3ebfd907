#include "platform/ui/Commands.h"

#include <QKeySequence>
#include <QMenu>

#include <map>
#include <mutex>
#include <utility>

void CommandMap::On(UINT id, std::function<void()> handler)
{
    commands_.push_back({id, id, [h = std::move(handler)](UINT) { h(); }});
}

void CommandMap::OnRange(UINT first, UINT last, Handler handler)
{
    commands_.push_back({first, last, std::move(handler)});
}

void CommandMap::OnUpdate(UINT id, UpdateHandler handler)
{
    updates_.push_back({id, id, std::move(handler)});
}

void CommandMap::OnUpdateRange(UINT first, UINT last, UpdateHandler handler)
{
    updates_.push_back({first, last, std::move(handler)});
}

bool CommandMap::Run(UINT id) const
{
    for (const Entry& e : commands_) {
        if (id >= e.first && id <= e.last) {
            e.run(id);
            return true;
        }
    }
    return false;
}

bool CommandMap::Update(CmdUI& ui) const
{
    for (const UpdateEntry& e : updates_) {
        if (ui.Id() >= e.first && ui.Id() <= e.last) {
            e.update(ui);
            return true;
        }
    }
    return false;
}

bool CommandMap::Handles(UINT id) const
{
    for (const Entry& e : commands_)
        if (id >= e.first && id <= e.last)
            return true;
    return false;
}

std::vector<std::pair<UINT, UINT>> CommandMap::HandledRanges() const
{
    std::vector<std::pair<UINT, UINT>> ranges;
    ranges.reserve(commands_.size());
    for (const Entry& e : commands_)
        ranges.emplace_back(e.first, e.last);
    return ranges;
}

namespace {

template <class T>
struct Tables {
    std::mutex lock;
    std::map<std::pair<HINSTANCE, UINT>, std::pair<const T*, std::size_t>> byId;

    void Add(HINSTANCE instance, UINT id, const T* items, std::size_t count)
    {
        std::lock_guard<std::mutex> guard(lock);
        byId[{instance, id}] = {items, count};
    }
    std::pair<const T*, std::size_t> Find(HINSTANCE instance, UINT id)
    {
        std::lock_guard<std::mutex> guard(lock);
        auto it = byId.find({instance, id});
        return it == byId.end() ? std::pair<const T*, std::size_t>{nullptr, 0} : it->second;
    }
};

template <class T>
Tables<T>& TablesOf()
{
    static auto* tables = new Tables<T>;  // lives to the end, like the static tables it lists
    return *tables;
}

// Virtual-key codes whose Qt key is not the same number.
const std::pair<WORD, int> kVirtualKeys[] = {
    {0x08, Qt::Key_Backspace}, {0x09, Qt::Key_Tab},      {0x0D, Qt::Key_Return},   {0x1B, Qt::Key_Escape},
    {0x20, Qt::Key_Space},     {0x21, Qt::Key_PageUp},   {0x22, Qt::Key_PageDown}, {0x23, Qt::Key_End},
    {0x24, Qt::Key_Home},      {0x25, Qt::Key_Left},     {0x26, Qt::Key_Up},       {0x27, Qt::Key_Right},
    {0x28, Qt::Key_Down},      {0x2D, Qt::Key_Insert},   {0x2E, Qt::Key_Delete},   {0x6A, Qt::Key_Asterisk},
    {0x6B, Qt::Key_Plus},      {0x6D, Qt::Key_Minus},    {0x6E, Qt::Key_Period},   {0x6F, Qt::Key_Slash},
    {0xBB, Qt::Key_Equal},     {0xBC, Qt::Key_Comma},    {0xBD, Qt::Key_Minus},    {0xBE, Qt::Key_Period},
    {0xBF, Qt::Key_Slash},     {0xC0, Qt::Key_QuoteLeft}, {0xDB, Qt::Key_BracketLeft}, {0xDD, Qt::Key_BracketRight},
};

int QtKeyOfVirtualKey(WORD vk)
{
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
        return vk;
    if (vk >= 0x60 && vk <= 0x69)  // numeric keypad digits
        return '0' + (vk - 0x60);
    if (vk >= 0x70 && vk <= 0x87)  // F1 .. F24
        return Qt::Key_F1 + (vk - 0x70);
    for (const auto& [code, key] : kVirtualKeys)
        if (code == vk)
            return key;
    return 0;
}

}  // namespace

void RegisterMenu(HINSTANCE instance, UINT menuId, const MenuResource* table, std::size_t count)
{
    TablesOf<MenuResource>().Add(instance, menuId, table, count);
}

void RegisterAccelerators(HINSTANCE instance, UINT tableId, const AcceleratorResource* table, std::size_t count)
{
    TablesOf<AcceleratorResource>().Add(instance, tableId, table, count);
}

void RegisterToolBar(HINSTANCE instance, UINT toolBarId, const ToolBarResource* table, std::size_t count)
{
    TablesOf<ToolBarResource>().Add(instance, toolBarId, table, count);
}

MenuTable FindMenu(HINSTANCE instance, UINT menuId)
{
    auto [items, count] = TablesOf<MenuResource>().Find(instance, menuId);
    return {items, count};
}

AcceleratorTable FindAccelerators(HINSTANCE instance, UINT tableId)
{
    auto [items, count] = TablesOf<AcceleratorResource>().Find(instance, tableId);
    return {items, count};
}

ToolBarTable FindToolBar(HINSTANCE instance, UINT toolBarId)
{
    auto [items, count] = TablesOf<ToolBarResource>().Find(instance, toolBarId);
    return {items, count};
}

std::string AcceleratorKeyText(const AcceleratorResource& accelerator)
{
    int key = 0;
    if (accelerator.flags & FVIRTKEY) {
        key = QtKeyOfVirtualKey(accelerator.key);
    } else if (accelerator.key > 0x20 && accelerator.key < 0x7F) {
        key = accelerator.key >= 'a' && accelerator.key <= 'z' ? accelerator.key - 'a' + 'A' : accelerator.key;
    }
    if (key == 0)
        return {};
    int modifiers = 0;
    if (accelerator.flags & FCONTROL)
        modifiers |= Qt::CTRL;
    if (accelerator.flags & FSHIFT)
        modifiers |= Qt::SHIFT;
    if (accelerator.flags & FALT)
        modifiers |= Qt::ALT;
    return QKeySequence(key | modifiers).toString(QKeySequence::PortableText).toStdString();
}

// ---- Menus from resource tables ----------------------------------------------------------------

namespace {

// Adds the items of the table from index up to the end of the current popup.
void AddMenuItems(QMenu& menu, const MenuTable& table, std::size_t& index)
{
    while (index < table.count) {
        const MenuResource& item = table.items[index++];
        if (item.flags & MF_END)
            return;
        if (item.flags & MF_SEPARATOR) {
            menu.addSeparator();
        } else if (item.flags & MF_POPUP) {
            AddMenuItems(*menu.addMenu(QString::fromUtf8(item.text)), table, index);
        } else {
            QAction* action = menu.addAction(QString::fromUtf8(item.text));
            action->setData(item.id);
        }
    }
}

} // namespace

bool BuildMenuPopup(QMenu& menu, const MenuTable& table, int popup)
{
    std::size_t index = 0;
    int depth = 0, found = -1;
    while (index < table.count) {
        const MenuResource& item = table.items[index++];
        if (item.flags & MF_POPUP) {
            if (depth == 0 && ++found == popup) {
                AddMenuItems(menu, table, index);
                return true;
            }
            ++depth;
        } else if (item.flags & MF_END) {
            --depth;
        }
    }
    return false;
}

#include "printlayout/engine/Libraries.h"
#include "printlayout/engine/Managers.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <algorithm>
#include <cstring>

namespace {

int CopyName(const std::string& name, char* buffer, int size)
{
    if (!buffer || size <= 0 || name.size() >= static_cast<std::size_t>(size))
        return 0;
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    return 1;
}

// Makes a page of the library and deletes it again after asking.
template <class Ask> auto AskPage(const engine::PageLibrary& lib, Ask ask)
{
    CPage* page = lib.newPage();
    auto answer = ask(page);
    if (page)
        lib.deletePage(page);
    return answer;
}

} // namespace

CPageManager::CPageManager() = default;

CPageManager::~CPageManager()
{
    // Pages still alive at exit belong to libraries that stay loaded; the owners delete them.
}

int CPageManager::GetNumLibs() const
{
    return static_cast<int>(engine::PageLibraries().size());
}

int CPageManager::GetLibName(int lib, char* buffer, int size) const
{
    const engine::PageLibrary* library = engine::PageLibraryAt(lib);
    return library ? CopyName(library->name, buffer, size) : 0;
}

int CPageManager::GetPageNumStyles(int lib) const
{
    const engine::PageLibrary* library = engine::PageLibraryAt(lib);
    if (!library)
        return -1;
    return AskPage(*library, [](CPage* page) { return page ? page->GetNumStyles() : 0; });
}

int CPageManager::GetPageStyleName(int lib, int style, char* buffer, int size) const
{
    const engine::PageLibrary* library = engine::PageLibraryAt(lib);
    if (!library)
        return 0;
    return AskPage(*library, [&](CPage* page) { return page ? page->GetStyleNameAt(style, buffer, size) : 0; });
}

CPage* CPageManager::Adopt(CPage* page, int lib, QWidget* parent)
{
    page->SetPageManager(this, &settings_);
    page->SetQueryObject(query_);
    if (parent)
        page->Create(parent);
    pages_.push_back({page, lib});
    return page;
}

CPage* CPageManager::New(int lib, int style, QWidget* parent)
{
    const engine::PageLibrary* library = engine::PageLibraryAt(lib);
    if (!library || style < 0)
        return nullptr;
    CPage* page = library->newPage();
    if (!page)
        return nullptr;
    if (style >= page->GetNumStyles() || !page->SetCurrentStyle(style)) {
        library->deletePage(page);
        return nullptr;
    }
    return Adopt(page, lib, parent);
}

CPage* CPageManager::New(const char* styleName, QWidget* parent)
{
    if (!styleName)
        return nullptr;
    for (int lib = 0; lib < GetNumLibs(); ++lib) {
        const int styles = GetPageNumStyles(lib);
        for (int style = 0; style < styles; ++style) {
            char name[256] = {};
            if (GetPageStyleName(lib, style, name, sizeof name) && std::strcmp(name, styleName) == 0)
                return New(lib, style, parent);
        }
    }
    return nullptr;
}

CPage* CPageManager::New(const CXMLTreeNode* tree, QWidget* parent)
{
    if (!tree)
        return nullptr;
    for (int lib = 0; lib < GetNumLibs(); ++lib) {
        const engine::PageLibrary& library = engine::PageLibraries()[static_cast<std::size_t>(lib)];
        CPage* page = library.newPage();
        if (!page)
            continue;
        // The page reads its tools through this manager's tool manager.
        page->SetPageManager(this, &settings_);
        if (page->LoadFromXMLTreeNode(tree, nullptr))
            return Adopt(page, lib, parent);
        library.deletePage(page);
    }
    return nullptr;
}

int CPageManager::Delete(CPage* page)
{
    auto it = std::find_if(pages_.begin(), pages_.end(), [&](const Made& m) { return m.page == page; });
    if (!page || it == pages_.end())
        return 0;
    const engine::PageLibrary* library = engine::PageLibraryAt(it->lib);
    pages_.erase(it);
    library->deletePage(page);
    return 1;
}

CPage* CPageManager::GetPageAt(int index) const
{
    if (index < 0 || index >= GetNumPages())
        return nullptr;
    return pages_[static_cast<std::size_t>(index)].page;
}

CToolManager* CPageManager::GetToolManager() const
{
    return GetGlobalToolManager();
}

bool CPageManager::IsDataAvailable() const
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasFormat(kClipboardFormat);
}

void CPageManager::PutOnClipboard(const std::string& text) const
{
    auto* data = new QMimeData;
    const QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
    data->setData(kClipboardFormat, bytes);
    data->setText(QString::fromUtf8(bytes));
    QGuiApplication::clipboard()->setMimeData(data);
}

std::string CPageManager::GetClipboardText() const
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasFormat(kClipboardFormat))
        return {};
    return data->data(kClipboardFormat).toStdString();
}

CPageManager* GetGlobalPageManager()
{
    static CPageManager manager;
    return &manager;
}

CToolManager* GetGlobalToolManager()
{
    static CToolManager manager;
    return &manager;
}

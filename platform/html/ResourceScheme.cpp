#include "platform/html/ResourceScheme.h"

#include <QWebEngineUrlScheme>

#include <map>
#include <mutex>

namespace html {
namespace {

struct Store {
    std::mutex mutex;
    // library path -> upper-case name -> resource
    std::map<std::string, std::map<std::string, Resource>> libraries;
};

Store& TheStore()
{
    static Store store;
    return store;
}

std::string UpperAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

} // namespace

void RegisterResourceScheme()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (QWebEngineUrlScheme::schemeByName(kResourceScheme).name() == kResourceScheme)
            return;
        QWebEngineUrlScheme scheme(kResourceScheme);
        scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
        scheme.setFlags(QWebEngineUrlScheme::SecureScheme);
        QWebEngineUrlScheme::registerScheme(scheme);
    });
}

void AddResource(const std::string& libraryPath, const char* name, QByteArray data, const char* mimeType)
{
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    store.libraries[libraryPath][UpperAscii(name)] = Resource{std::move(data), QByteArray(mimeType)};
}

bool FindResource(const QUrl& url, Resource* resource)
{
    if (url.scheme() != QLatin1String(kResourceScheme))
        return false;
    const std::string path = url.path(QUrl::FullyDecoded).toStdString();
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    for (const auto& [library, resources] : store.libraries) {
        // The library's path is a folder of its resources: a prefix ending at '/'.
        if (path.size() <= library.size() + 1 || path.compare(0, library.size(), library) != 0 ||
            path[library.size()] != '/')
            continue;
        const std::string name = UpperAscii(path.substr(path.rfind('/') + 1));
        const auto found = resources.find(name);
        if (found == resources.end())
            return false;
        if (resource)
            *resource = found->second;
        return true;
    }
    return false;
}

QUrl ResourceUrl(const std::string& libraryPath, const char* name)
{
    QUrl url;
    url.setScheme(QString::fromLatin1(kResourceScheme));
    url.setAuthority(QLatin1String("")); // "res://" and the library's absolute path
    url.setPath(QString::fromStdString(libraryPath + "/" + name));
    return url;
}

} // namespace html

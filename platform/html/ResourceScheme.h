#pragma once
// The "res:" scheme: pages, style sheets and pictures that a library bundles, shown in web
// views as "res://<the library's file path>/<name>". The part after the library's path names
// the resource by its last component, without ASCII case ("banner.html" is BANNER.HTML), as
// the pages refer to their neighbours with relative addresses.
//
// The scheme is not a local one: a bundled page loads its own style sheet and pictures, which
// the rule that keeps local pages (file:) from other local addresses would refuse. Bundled
// pages hold no scripts and no content from outside.
//
// Threads: RegisterResourceScheme before the application object is made; the rest on the
// user-interface thread.

#include <QByteArray>
#include <QUrl>

#include <string>

namespace html {

inline constexpr char kResourceScheme[] = "res";

// Declares the scheme to the web engine; it must run before the application object exists
// (later calls do nothing). Safe to call more than once.
void RegisterResourceScheme();

// Bundles a resource under the library's file path (replacing one of the same name).
void AddResource(const std::string& libraryPath, const char* name, QByteArray data, const char* mimeType);

struct Resource {
    QByteArray data;
    QByteArray mimeType;
};
// The resource a "res:" address names; false for another scheme, an unknown library or name.
bool FindResource(const QUrl& url, Resource* resource);

// "res://<library path>/<name>".
QUrl ResourceUrl(const std::string& libraryPath, const char* name);

} // namespace html

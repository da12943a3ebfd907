#pragma once
// The least DropDataReader that drop targets are built against until the entry clipboard
// library lands: the local files of dropped data from text/uri-list and from the desktops'
// cut-or-copy list (x-special/gnome-copied-files), and the program's own files-to-category
// list. Header only, so that the libraries that use it link nothing more.
//
// Threads: user-interface thread only (Qt's rule for drag data).

#include "platform/base/Types.h"

#include <QByteArray>
#include <QList>
#include <QMimeData>
#include <QUrl>

#include <optional>
#include <string>
#include <vector>

inline constexpr const char* kUriListMime = "text/uri-list";
inline constexpr const char* kGnomeCopiedFilesMime = "x-special/gnome-copied-files";
inline constexpr const char* kFilesToCategoryMime = "application/x-lumvex-files-to-category";

enum : DWORD { DROPEFFECT_NONE = 0, DROPEFFECT_COPY = 1, DROPEFFECT_MOVE = 2, DROPEFFECT_LINK = 4 };

class DropDataReader {
public:
    enum : DWORD { kTemporaryFiles = 0x10 };

    void ReadFormats(const QMimeData* data)
    {
        Clear();
        if (!data)
            return;
        auto read = [&](const char* mime, std::optional<QByteArray>& into) {
            if (data->hasFormat(QString::fromLatin1(mime)))
                into = data->data(QString::fromLatin1(mime));
        };
        read(kUriListMime, uriList_);
        read(kGnomeCopiedFilesMime, gnomeFiles_);
        read(kFilesToCategoryMime, categoryFiles_);
    }

    bool CollectEntries(bool extract, bool useCategoryFormat)
    {
        files_.clear();
        if (useCategoryFormat && categoryFiles_) {
            for (const QByteArray& line : categoryFiles_->split('\n'))
                if (!line.trimmed().isEmpty())
                    files_.push_back(line.trimmed().toStdString());
        } else if (uriList_) {
            AddUrls(*uriList_, false);
        } else if (gnomeFiles_) {
            AddUrls(*gnomeFiles_, true);
        }
        return !files_.empty();
    }

    bool HasFiles() const { return uriList_ || gnomeFiles_ || categoryFiles_; }
    void Clear()
    {
        flags_ = 0;
        files_.clear();
        uriList_.reset();
        gnomeFiles_.reset();
        categoryFiles_.reset();
    }
    const std::vector<std::string>& GetFiles() const { return files_; }
    DWORD GetFlags() const { return flags_; }

private:
    // One URL a line; comments (#) skipped; the first line of the desktops' list is its verb.
    void AddUrls(const QByteArray& text, bool skipVerb)
    {
        bool first = true;
        for (const QByteArray& raw : text.split('\n')) {
            const QByteArray line = raw.trimmed();
            if (skipVerb && first) {
                first = false;
                continue;
            }
            if (line.isEmpty() || line.startsWith('#'))
                continue;
            const QUrl url = QUrl::fromEncoded(line);
            if (url.isLocalFile())
                files_.push_back(url.toLocalFile().toStdString());
        }
    }

    DWORD flags_ = 0;
    std::vector<std::string> files_;
    std::optional<QByteArray> uriList_;
    std::optional<QByteArray> gnomeFiles_;
    std::optional<QByteArray> categoryFiles_;
};

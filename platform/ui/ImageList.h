#pragma once
// Image lists: pictures of one size kept by index, as list and tree views draw them, and
// the process-wide system image lists of file icons (small 16 and large 32 pixels), whose
// indexes are the same in both lists.
//
// Threads: user-interface thread only.

#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <functional>
#include <string>
#include <vector>

class QPainter;

class ImageList {
public:
    ImageList(int width, int height);

    // The picture scaled to the list's size; its index, -1 for a null picture.
    int Add(const QImage& image);
    int AddIcon(const QIcon& icon);
    int Count() const { return static_cast<int>(images_.size()); }
    QSize ImageSize() const { return size_; }
    // Null for an index out of range.
    QPixmap Pixmap(int index) const;
    bool Draw(int index, QPainter& painter, int x, int y) const;

private:
    QSize size_;
    std::vector<QPixmap> images_;
};

// The system image list of small or large icons; the caller never frees it.
ImageList* SystemImageList(bool small);

// The index of the path's icon in both system image lists (its file type's icon; the
// opened-folder icon for a folder when open), added on first use and then shared by every
// path of the same type. -1 when no icon can be had.
int SystemIconIndex(const std::string& path, bool open);
// The index of a type's icon (a MIME type name, ":open" added for an opened folder) in both
// system image lists; makeIcon gives the icon the first time the type is seen. -1 when the
// icon is null.
int SystemIconIndexOfType(const std::string& type, const std::function<QIcon()>& makeIcon);

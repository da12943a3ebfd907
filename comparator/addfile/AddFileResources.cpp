#include "comparator/addfile/AddFileResources.h"

#include "platform/ui/ImageResources.h"

#include <QPainter>

namespace {

const StringResource kStrings[] = {
    {IDS_ADDFILE_COMPARE_LIST, "比較清單"},
    {IDS_ADDFILE_COL_NAME, "檔案名稱"},
    {IDS_ADDFILE_MULTIPAGE_SAVE,
     "無法在瀏覽視窗中儲存多頁影像。請在編輯器中載入影像，然後使用 [檔案] 功能表的 [另存新檔]。"},
    {IDS_ADDFILE_COL_SIZE, "大小"},
    {IDS_ADDFILE_SAVE_CAPTION, "儲存影像"},
    {IDS_ADDFILE_TAG_ALL, "全部標記"},
    {IDS_ADDFILE_COL_TYPE, "類型"},
    {IDS_ADDFILE_UNTAG_ALL, "全部取消標記"},
    {IDS_ADDFILE_COL_ATTRIBUTES, "屬性"},
    {IDS_ADDFILE_COL_MODIFIED, "修改日期"},
    {IDS_ADDFILE_CANCEL, "取消"},
    {IDS_ADDFILE_OK, "確定"},
    {IDS_ADDFILE_MISSING_FILE, "選取的檔案已不在實體磁碟上。"},
    {IDS_ADDFILE_MISSING_CAPTION, "找不到檔案"},
    {IDS_ADDFILE_SAVE_TAGGED, "要儲存這個已標記影像的變更嗎？"},
    {IDS_ADDFILE_SAVE_TAGGED_CAPTION, "已標記的影像"},
    {IDS_ADDFILE_SAVE_MODIFIED, "瀏覽視窗中有已修改的影像。要儲存這些影像嗎？"},
    {IDS_ADDFILE_SAVE_MODIFIED_CAPTION, "已修改的影像"},
};

// The bundled tag boxes: an empty box, a ticked one, and a ticked one with the mark of a
// replaced file.
QImage DrawTagBox(bool ticked, bool modified)
{
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 1.5, 12, 12));
    if (ticked) {
        p.setPen(QPen(QColor(0, 128, 0), 2));
        p.drawPolyline(QPolygonF({QPointF(4, 8), QPointF(7, 11), QPointF(12, 4)}));
    }
    if (modified) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(220, 30, 30));
        p.drawEllipse(QRectF(10, 10, 6, 6));
    }
    return image;
}

} // namespace

HINSTANCE AddFileInstance()
{
    static const HINSTANCE instance = [] {
        HINSTANCE m = RegisterStringTable("AddFile", kStrings);
        RegisterIconGroup(m, IDI_ADDFILE_TAG_OFF, {DrawTagBox(false, false)});
        RegisterIconGroup(m, IDI_ADDFILE_TAG_ON, {DrawTagBox(true, false)}, "emblem-default");
        RegisterIconGroup(m, IDI_ADDFILE_TAG_MODIFIED, {DrawTagBox(true, true)}, "emblem-important");
        return m;
    }();
    return instance;
}

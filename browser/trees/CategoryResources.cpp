#include "browser/trees/CategoryResources.h"

#include "model/ModelResources.h"
#include "platform/resources/Resources.h"
#include "platform/ui/ImageResources.h"

#include <QPainter>
#include <QPixmap>

namespace {

const StringResource kStrings[] = {
    {IDS_CATEGORY_HEAD_SPECIAL, "指定項目"},
    {IDS_CATEGORY_HEAD_CATEGORIES, "類別"},
    {IDS_CATEGORY_HEAD_BURN, "建立光碟"},
    {IDS_CATEGORY_HEAD_RATINGS, "評等"},
    {IDS_CATEGORY_RATING_1, "1"},
    {IDS_CATEGORY_RATING_1 + 1, "2"},
    {IDS_CATEGORY_RATING_1 + 2, "3"},
    {IDS_CATEGORY_RATING_1 + 3, "4"},
    {IDS_CATEGORY_RATING_1 + 4, "5"},
    {IDS_CATEGORY_UNRATED, "未評等"},
    {IDS_CATEGORY_IMAGE_WELL, "圖片存放區"},
    {IDS_CATEGORY_UNCATEGORIZED, "未分類的項目"},
    {IDS_CATEGORY_NAME_EXISTS, "已經有同名的類別，請輸入其他名稱。"},
    {IDS_NEW_ALBUM, "新相簿"},
    {IDS_NEW_CATEGORY, "新類別"},
    {IDS_NEW_DISC_FOLDER, "新光碟資料夾"},
    {IDS_CATEGORY_NAME_INVALID, "類別名稱不能包含下列任何字元：\n\\ / : * ? \" < > |"},
    {IDS_CATEGORY_INTO_ITSELF, "類別無法複製或移動到本身或其上層類別中。"},
    {IDS_CATEGORY_MERGE,
     "目標中已經有名為「%s」的類別。移動或複製的類別中的檔案將合併到該類別。要繼續嗎？"},
    {IDS_CATEGORY_EXCLUSIVE, "選取這個項目會清除此窗格中的其他選取項目。視圖片集的大小而定，"
                             "結果可能需要數分鐘才會出現。要繼續嗎？"},
    {IDS_DONT_SHOW_AGAIN, "不要再顯示這個訊息"},
    {IDS_CATEGORY_DELETE_SUBS, "這個類別含有子類別。指定給它們的項目將失去類別資訊。要繼續嗎？"},
    {IDS_CATEGORY_DELETE_ASSIGNED, "這個類別含有已指定的項目。要繼續嗎？"},
    {IDS_CATEGORY_REMOVE_FILES, "選取的檔案將從選取的類別中移除。要繼續嗎？"},
    {IDS_RATE_FOLDERS, "選取項目中包含資料夾。要為這些資料夾及其子資料夾中的所有項目評等嗎？"},
    {IDS_ASSIGN_TITLE, "指定類別"},
    {IDS_ASSIGN_TEXT, "程式正在將選取的項目指定到所選的類別..."},
    {IDS_RATING_TITLE, "設定評等"},
    {IDS_RATING_TEXT, "程式正在為選取的項目設定所選的評等..."},
    {IDS_ALBUM_FILES, "相簿檔案 (*.qsx)"},
    {IDS_CATEGORY_CREATE_FAILED, "無法在資料庫中建立類別。"},
    {IDS_CATEGORY_SAVE_FAILED, "無法在資料庫中變更類別。"},
    {IDS_SHARING_UNAVAILABLE, "無法使用共用功能"},
    {IDS_CATEGORY_MENU_SHARE, "與 Lumvex Share 共用(&H)"},
    {ID_CATEGORY_CREATE_DISC, "建立光碟(&D)..."},
    {ID_CATEGORY_EMPTY, "清空(&E)"},
    {ID_CATEGORY_ASSIGN, "指定項目(&A)"},
    {ID_CATEGORY_REMOVE, "移除項目(&R)"},
    {ID_CATEGORY_NEW, "新增類別(&N)..."},
    {ID_CATEGORY_SEARCH, "搜尋(&S)..."},
    {ID_CATEGORY_CUT, "剪下(&T)"},
    {ID_CATEGORY_COPY, "複製(&C)"},
    {ID_CATEGORY_PASTE, "貼上(&P)"},
    {ID_CATEGORY_DELETE2, "刪除(&D)"},
    {ID_CATEGORY_RENAME, "重新命名(&M)"},
    {IDD_CATEGORY_EDIT, "編輯類別"},
    {IDD_CATEGORY_CREATE, "建立類別"},
    {IDD_CATEGORY_CHOOSER, "選擇類別"},
    {IDD_CATEGORY_FOLDERS, "類別資料夾"},
    {IDC_CREATE_TOP_LEVEL, "建立新的最上層類別(&T)"},
    {IDC_CREATE_SUB, "建立目前選取項目的子類別(&S)"},
    {IDC_FOLDERS_ASSIGN_FILES, "將資料夾及其子資料夾中的項目加入類別(&A)"},
    {IDC_FOLDERS_STRUCTURE, "依資料夾結構建立類別結構(&B)"},
    {IDC_FOLDERS_STRUCTURE_AND_FILES, "依資料夾結構建立類別結構並指定相符的項目(&M)"},
    {IDC_CHOOSER_TEXT, "選擇一個類別："},
};

QIcon DrawnIcon(UINT id)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    if (id > IDI_RATING_BASE && id <= IDI_RATING_BASE + 5) {
        painter.setBrush(QColor(0xF2, 0xB1, 0x1E));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(1, 1, 14, 14);
        painter.setPen(Qt::black);
        painter.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString::number(id - IDI_RATING_BASE));
    } else {
        const QColor colour = id == IDI_IMAGE_WELL ? QColor(0x3A, 0x7B, 0xD5)
                              : id == IDI_UNCATEGORIZED ? QColor(0x88, 0x88, 0x88)
                                                        : QColor(0xC0, 0xC0, 0xC0);
        painter.setPen(colour.darker());
        painter.setBrush(colour);
        painter.drawRoundedRect(2, 2, 12, 12, 2, 2);
    }
    return QIcon(pixmap);
}

} // namespace

HINSTANCE CategoryInstance()
{
    static HINSTANCE instance = RegisterStringTable("LumvexCategories", kStrings);
    return instance;
}

const char* CategoryString(UINT id)
{
    const char* text = FindResourceString(CategoryInstance(), id);
    return text ? text : "";
}

std::string CategoryStringF(UINT id, const std::string& argument)
{
    std::string text = CategoryString(id);
    const std::size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, argument);
    return text;
}

QIcon CategoryIcon(UINT id)
{
    if (id >= IDI_CATEGORY_FIRST && id <= IDI_CATEGORY_LAST) {
        const std::vector<QImage> images = IconGroupImages(ModelInstance(), id);
        if (!images.empty()) {
            QIcon icon;
            for (const QImage& image : images)
                icon.addPixmap(QPixmap::fromImage(image));
            return icon;
        }
    }
    return DrawnIcon(id);
}

#include "comparator/addfile/AddFileResources.h"

#include "comparator/addfile/AddFileView.h"
#include "platform/ui/Commands.h"
#include "platform/ui/ImageResources.h"

#include <QPainter>

namespace {

const StringResource kAddFileStrings[] = {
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
    {IDS_ADDFILE_OPEN_TITLE, "開啟檔案"},
    {IDS_ADDFILE_FILE_GONE, "這個檔案已不在磁碟上。"},
    {IDS_ADDFILE_UNKNOWN_FORMAT, "無法開啟這個檔案，因為無法辨識它的格式。"},
    {IDS_ADDFILE_CONFIRM_DELETE, "確定要刪除選取的檔案嗎？"},
    {IDS_ADDFILE_CONFIRM_DELETE_CAPTION, "確認刪除"},
    // The small image window's commands: a prompt, then the tool tip after the line break.
    {23055, "放大\n放大 (+)"},
    {23056, "縮小\n縮小 (-)"},
    {23057, "縮放至 100%\n縮放至 100% (*)"},
    {23069, "上一個影像\n上一個影像 (向左鍵)"},
    {23070, "下一個影像\n下一個影像 (向右鍵)"},
    {23071, "上一頁\n上一頁 (Page Up)"},
    {23072, "下一頁\n下一頁 (Page Down)"},
    {23073, "全螢幕\n全螢幕"},
};

const StringResource kPhotoEditorStrings[] = {
    {IDS_ADDFILE_OPEN_TITLE, "開啟檔案"},
    {IDS_ADDFILE_FILE_GONE, "這個檔案已不在磁碟上。"},
    {IDS_ADDFILE_UNKNOWN_FORMAT, "無法開啟這個檔案，因為無法辨識它的格式。"},
    {IDS_ADDFILE_CONFIRM_DELETE, "確定要刪除選取的檔案嗎？"},
    {IDS_ADDFILE_CONFIRM_DELETE_CAPTION, "確認刪除"},
    {IDS_ADDFILE_HINT_FILES, "若要加入影像，請在這裡按一下滑鼠右鍵，然後選擇 [新增]，或將檔案拖曳到這裡。"},
    {IDS_ADDFILE_HINT_COMPARE, "比較清單中沒有影像。"},
};

// The main program's menu; the compare list deletes some of the first pop-up's commands.
const MenuResource kMenu[] = {
    {MF_POPUP, 0, "比較清單"},
    {0, ID_ADDFILE_SENDTOVIEW, "傳送到使用中的檢視(&S)"},
    {0, ID_ADDFILE_ADD, "新增(&A)..."},
    {0, ID_ADDFILE_REMOVE, "從檢視移除(&R)"},
    {0, ID_ADDFILE_DELETE, "刪除(&D)"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_ADDFILE_SMALLVIEW, "小型檢視視窗(&V)"},
    {0, ID_ADDFILE_SELECTALL, "全選(&L)"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_ADDFILE_TAG, "標記(&T)"},
    {0, ID_ADDFILE_UNTAG, "取消標記(&U)"},
    {0, ID_ADDFILE_SAVEAS, "另存新檔(&E)..."},
    {0, ID_ADDFILE_RESTORE, "還原(&O)"},
    {0, ID_ADDFILE_PRINTALL, "全部列印(&P)"},
    {0, ID_ADDFILE_OPENNEW, "在新視窗開啟(&N)"},
    {0, ID_ADDFILE_CLEAR, "清除瀏覽視窗(&C)"},
    {MF_END, 0, nullptr},
    {MF_POPUP, 0, "檔案清單"},
    {0, ID_ADDFILE_REMOVE, "移除檔案(&R)"},
    {0, ID_ADDFILE_SMALLVIEW, "小型檢視視窗(&V)"},
    {0, ID_ADDFILE_PROPERTIES, "內容(&I)"},
    {MF_END, 0, nullptr},
};

const MenuResource kPhotoEditorMenu[] = {
    {MF_POPUP, 0, "影像瀏覽器"},
    {0, ID_ADDFILE_ADD, "新增(&A)..."},
    {0, ID_ADDFILE_REMOVE, "移除(&R)"},
    {0, ID_ADDFILE_SMALLVIEW, "檢視(&V)"},
    {0, ID_ADDFILE_SELECTALL, "全選(&L)"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_ADDFILE_TAG, "標記(&T)"},
    {0, ID_ADDFILE_UNTAG, "取消標記(&U)"},
    {0, ID_ADDFILE_SAVEAS, "另存新檔(&E)..."},
    {0, ID_ADDFILE_RESTORE, "還原(&O)"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_ADDFILE_PRINTALL, "全部列印(&P)"},
    {0, ID_ADDFILE_OPENNEW, "在新視窗開啟(&N)"},
    {0, ID_ADDFILE_CLEAR, "清除瀏覽視窗(&C)"},
    {MF_END, 0, nullptr},
    {MF_POPUP, 0, "檔案清單"},
    {0, ID_ADDFILE_REMOVE, "移除檔案(&R)"},
    {0, ID_ADDFILE_SMALLVIEW, "檢視檔案(&V)"},
    {0, ID_ADDFILE_SELECTALL, "全選(&L)"},
    {0, ID_ADDFILE_PROPERTIES, "內容(&I)"},
    {MF_END, 0, nullptr},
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
        HINSTANCE m = RegisterStringTable("AddFile", kAddFileStrings);
        RegisterIconGroup(m, IDI_ADDFILE_TAG_OFF, {DrawTagBox(false, false)});
        RegisterIconGroup(m, IDI_ADDFILE_TAG_ON, {DrawTagBox(true, false)}, "emblem-default");
        RegisterIconGroup(m, IDI_ADDFILE_TAG_MODIFIED, {DrawTagBox(true, true)}, "emblem-important");
        RegisterMenu(m, IDR_ADDFILE_MENU, kMenu);
        return m;
    }();
    return instance;
}

HINSTANCE AddFilePhotoEditorInstance()
{
    static const HINSTANCE instance = [] {
        HINSTANCE m = RegisterStringTable("AddFilePhotoEditor", kPhotoEditorStrings);
        RegisterMenu(m, IDR_ADDFILE_MENU, kPhotoEditorMenu);
        return m;
    }();
    return instance;
}

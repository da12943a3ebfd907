#include "sharing/SharingResources.h"

#include "platform/ui/DialogTemplates.h"
#include "platform/ui/Dialogs.h"

#include <iterator>
#include <utility>

namespace {

const StringResource kStrings[] = {
    {IDS_DNS_PAGE_1_TITLE, "網站名稱"},
    {IDS_DNS_PAGE_1_TITLE + 1, "要為您的 Lumvex Share 伺服器設定網站名稱嗎？"},
    {IDS_DNS_PAGE_2_TITLE, "帳戶"},
    {IDS_DNS_PAGE_2_TITLE + 1, "您是新使用者，還是已經有網站名稱？"},
    {IDS_DNS_ACCOUNT_NEW_TITLE, "新帳戶"},
    {IDS_DNS_ACCOUNT_NEW_TITLE + 1, "請輸入您的帳戶資料。"},
    {IDS_SHARE_ENTER_NAME, "請輸入您的姓名。"},
    {IDS_SHARE_ENTER_EMAIL, "請輸入有效的電子郵件地址。"},
    {IDS_SHARE_ENTER_COUNTRY, "請選擇您的國家/地區。"},
    {IDS_SHARE_ENTER_PASSWORD, "請輸入密碼。"},
    {IDS_SHARE_PASSWORDS_DIFFER, "兩次輸入的密碼不相符。"},
    {IDS_DNS_ACCOUNT_OLD_TITLE, "現有帳戶"},
    {IDS_DNS_ACCOUNT_OLD_TITLE + 1, "請輸入您的網站名稱、網域和密碼。"},
    {IDS_SHARE_ENTER_SITE, "請輸入網站名稱。"},
    {IDS_SHARE_CHOOSE_DOMAIN, "請選擇網域。"},
    {IDS_SHARE_ENTER_YOUR_PASSWORD, "請輸入您的密碼。"},
    {IDS_DNS_SERVER_TITLE, "網站名稱"},
    {IDS_DNS_SERVER_TITLE + 1, "請為您的網站選擇名稱。"},
    {IDS_SHARE_PAGE_TITLE, "分享內容"},
    {IDS_SHARE_PAGE_TITLE + 1, "請設定分享的名稱、網頁標題和密碼。"},
    {IDS_DNS_WIZARD_CAPTION, "Lumvex Share 網站名稱精靈"},
    {IDS_SHARE_CANNOT_CONNECT, "無法連線到伺服器。"},
    {IDS_SHARE_CANNOT_UPDATE, "無法更新帳戶資料。"},
    {IDS_SHARE_CANNOT_CREATE, "無法建立帳戶。"},
    {IDS_SHARE_SITE_TAKEN, "這個網站名稱已經有人使用，請選擇其他名稱。"},
    {IDS_SHARE_BAD_PASSWORD, "密碼不正確。如果忘記密碼，請按 [寄送我的密碼]。"},
    {IDS_SHARE_BAD_SITE_NAME, "網站名稱不正確。"},
    {IDS_SHARE_NO_ACCOUNT, "這個帳戶不存在，請檢查後再試一次。"},
    {IDS_SHARE_WIZARD_CAPTION, "與朋友分享相片"},
    {IDS_DNS_OWN_DOMAIN_TITLE, "自己的網域名稱"},
    {IDS_DNS_OWN_DOMAIN_TITLE + 1, "請輸入您自己的網域名稱。"},
    {IDS_SHARE_UNREACHABLE, "無法連線到伺服器，請檢查網路連線。"},
    {IDS_SHARE_PASSWORD_SENT, "密碼已經寄到 %s。"},
    {IDS_SHARE_GENERAL_ERROR, "連線到伺服器時發生錯誤。"},
    {IDS_SHARE_ACCOUNT_EMAIL_INVALID, "這個帳戶的電子郵件地址無效。"},
    {IDS_SHARE_MAIL_UNREACHABLE, "伺服器無法寄信到這個電子郵件帳戶，請稍後再試。"},
    {IDS_SHARE_EMAIL_INVALID, "電子郵件地址無效。"},
    {IDS_SHARE_PASSWORD_CHARACTERS, "密碼只能包含英文字母和數字。"},
    {IDS_SHARE_SITE_CHARACTERS, "網站名稱只能包含英文字母、數字和連字號。"},
    {IDS_SHARE_NOT_STORED, "無法將分享存入目錄資料庫，分享沒有建立。"},
    {IDS_SHARE_FIRST_COUNTRY + 0, "阿富汗"},
    {IDS_SHARE_FIRST_COUNTRY + 1, "阿爾巴尼亞"},
    {IDS_SHARE_FIRST_COUNTRY + 2, "阿爾及利亞"},
    {IDS_SHARE_FIRST_COUNTRY + 3, "安道爾"},
    {IDS_SHARE_FIRST_COUNTRY + 4, "安哥拉"},
    {IDS_SHARE_FIRST_COUNTRY + 5, "安圭拉"},
    {IDS_SHARE_FIRST_COUNTRY + 6, "安地卡及巴布達"},
    {IDS_SHARE_FIRST_COUNTRY + 7, "阿根廷"},
    {IDS_SHARE_FIRST_COUNTRY + 8, "亞美尼亞"},
    {IDS_SHARE_FIRST_COUNTRY + 9, "阿魯巴"},
    {IDS_SHARE_FIRST_COUNTRY + 10, "澳大利亞"},
    {IDS_SHARE_FIRST_COUNTRY + 11, "奧地利"},
    {IDS_SHARE_FIRST_COUNTRY + 12, "亞塞拜然"},
    {IDS_SHARE_FIRST_COUNTRY + 13, "巴哈馬"},
    {IDS_SHARE_FIRST_COUNTRY + 14, "巴林"},
    {IDS_SHARE_FIRST_COUNTRY + 15, "孟加拉"},
    {IDS_SHARE_FIRST_COUNTRY + 16, "巴貝多"},
    {IDS_SHARE_FIRST_COUNTRY + 17, "白俄羅斯"},
    {IDS_SHARE_FIRST_COUNTRY + 18, "比利時"},
    {IDS_SHARE_FIRST_COUNTRY + 19, "貝里斯"},
    {IDS_SHARE_FIRST_COUNTRY + 20, "貝南"},
    {IDS_SHARE_FIRST_COUNTRY + 21, "百慕達"},
    {IDS_SHARE_FIRST_COUNTRY + 22, "不丹"},
    {IDS_SHARE_FIRST_COUNTRY + 23, "玻利維亞"},
    {IDS_SHARE_FIRST_COUNTRY + 24, "波士尼亞與赫塞哥維納"},
    {IDS_SHARE_FIRST_COUNTRY + 25, "波札那"},
    {IDS_SHARE_FIRST_COUNTRY + 26, "巴西"},
    {IDS_SHARE_FIRST_COUNTRY + 27, "汶萊"},
    {IDS_SHARE_FIRST_COUNTRY + 28, "保加利亞"},
    {IDS_SHARE_FIRST_COUNTRY + 29, "布吉納法索"},
    {IDS_SHARE_FIRST_COUNTRY + 30, "蒲隆地"},
    {IDS_SHARE_FIRST_COUNTRY + 31, "柬埔寨"},
    {IDS_SHARE_FIRST_COUNTRY + 32, "喀麥隆"},
    {IDS_SHARE_FIRST_COUNTRY + 33, "加拿大"},
    {IDS_SHARE_FIRST_COUNTRY + 34, "維德角"},
    {IDS_SHARE_FIRST_COUNTRY + 35, "開曼群島"},
    {IDS_SHARE_FIRST_COUNTRY + 36, "中非共和國"},
    {IDS_SHARE_FIRST_COUNTRY + 37, "查德"},
    {IDS_SHARE_FIRST_COUNTRY + 38, "智利"},
    {IDS_SHARE_FIRST_COUNTRY + 39, "中國大陸"},
    {IDS_SHARE_FIRST_COUNTRY + 40, "哥倫比亞"},
    {IDS_SHARE_FIRST_COUNTRY + 41, "葛摩"},
    {IDS_SHARE_FIRST_COUNTRY + 42, "剛果"},
    {IDS_SHARE_FIRST_COUNTRY + 43, "哥斯大黎加"},
    {IDS_SHARE_FIRST_COUNTRY + 44, "象牙海岸"},
    {IDS_SHARE_FIRST_COUNTRY + 45, "克羅埃西亞"},
    {IDS_SHARE_FIRST_COUNTRY + 46, "古巴"},
    {IDS_SHARE_FIRST_COUNTRY + 47, "賽普勒斯"},
    {IDS_SHARE_FIRST_COUNTRY + 48, "捷克"},
    {IDS_SHARE_FIRST_COUNTRY + 49, "丹麥"},
    {IDS_SHARE_FIRST_COUNTRY + 50, "吉布地"},
    {IDS_SHARE_FIRST_COUNTRY + 51, "多米尼克"},
    {IDS_SHARE_FIRST_COUNTRY + 52, "多明尼加"},
    {IDS_SHARE_FIRST_COUNTRY + 53, "東帝汶"},
    {IDS_SHARE_FIRST_COUNTRY + 54, "厄瓜多"},
    {IDS_SHARE_FIRST_COUNTRY + 55, "埃及"},
    {IDS_SHARE_FIRST_COUNTRY + 56, "薩爾瓦多"},
    {IDS_SHARE_FIRST_COUNTRY + 57, "赤道幾內亞"},
    {IDS_SHARE_FIRST_COUNTRY + 58, "厄利垂亞"},
    {IDS_SHARE_FIRST_COUNTRY + 59, "愛沙尼亞"},
    {IDS_SHARE_FIRST_COUNTRY + 60, "衣索比亞"},
    {IDS_SHARE_FIRST_COUNTRY + 61, "斐濟"},
    {IDS_SHARE_FIRST_COUNTRY + 62, "芬蘭"},
    {IDS_SHARE_FIRST_COUNTRY + 63, "法國"},
    {IDS_SHARE_FIRST_COUNTRY + 64, "法屬玻里尼西亞"},
    {IDS_SHARE_FIRST_COUNTRY + 65, "加彭"},
    {IDS_SHARE_FIRST_COUNTRY + 66, "甘比亞"},
    {IDS_SHARE_FIRST_COUNTRY + 67, "喬治亞"},
    {IDS_SHARE_FIRST_COUNTRY + 68, "德國"},
    {IDS_SHARE_FIRST_COUNTRY + 69, "迦納"},
    {IDS_SHARE_FIRST_COUNTRY + 70, "直布羅陀"},
    {IDS_SHARE_FIRST_COUNTRY + 71, "希臘"},
    {IDS_SHARE_FIRST_COUNTRY + 72, "格陵蘭"},
    {IDS_SHARE_FIRST_COUNTRY + 73, "格瑞那達"},
    {IDS_SHARE_FIRST_COUNTRY + 74, "關島"},
    {IDS_SHARE_FIRST_COUNTRY + 75, "瓜地馬拉"},
    {IDS_SHARE_FIRST_COUNTRY + 76, "幾內亞"},
    {IDS_SHARE_FIRST_COUNTRY + 77, "幾內亞比索"},
    {IDS_SHARE_FIRST_COUNTRY + 78, "蓋亞那"},
    {IDS_SHARE_FIRST_COUNTRY + 79, "海地"},
    {IDS_SHARE_FIRST_COUNTRY + 80, "宏都拉斯"},
    {IDS_SHARE_FIRST_COUNTRY + 81, "香港"},
    {IDS_SHARE_FIRST_COUNTRY + 82, "匈牙利"},
    {IDS_SHARE_FIRST_COUNTRY + 83, "冰島"},
    {IDS_SHARE_FIRST_COUNTRY + 84, "印度"},
    {IDS_SHARE_FIRST_COUNTRY + 85, "印尼"},
    {IDS_SHARE_FIRST_COUNTRY + 86, "伊朗"},
    {IDS_SHARE_FIRST_COUNTRY + 87, "伊拉克"},
    {IDS_SHARE_FIRST_COUNTRY + 88, "愛爾蘭"},
    {IDS_SHARE_FIRST_COUNTRY + 89, "以色列"},
    {IDS_SHARE_FIRST_COUNTRY + 90, "義大利"},
    {IDS_SHARE_FIRST_COUNTRY + 91, "牙買加"},
    {IDS_SHARE_FIRST_COUNTRY + 92, "日本"},
    {IDS_SHARE_FIRST_COUNTRY + 93, "約旦"},
    {IDS_SHARE_FIRST_COUNTRY + 94, "哈薩克"},
    {IDS_SHARE_FIRST_COUNTRY + 95, "肯亞"},
    {IDS_SHARE_FIRST_COUNTRY + 96, "吉里巴斯"},
    {IDS_SHARE_FIRST_COUNTRY + 97, "北韓"},
    {IDS_SHARE_FIRST_COUNTRY + 98, "南韓"},
    {IDS_SHARE_FIRST_COUNTRY + 99, "科威特"},
    {IDS_SHARE_FIRST_COUNTRY + 100, "吉爾吉斯"},
    {IDS_SHARE_FIRST_COUNTRY + 101, "寮國"},
    {IDS_SHARE_FIRST_COUNTRY + 102, "拉脫維亞"},
    {IDS_SHARE_FIRST_COUNTRY + 103, "黎巴嫩"},
    {IDS_SHARE_FIRST_COUNTRY + 104, "賴索托"},
    {IDS_SHARE_FIRST_COUNTRY + 105, "賴比瑞亞"},
    {IDS_SHARE_FIRST_COUNTRY + 106, "利比亞"},
    {IDS_SHARE_FIRST_COUNTRY + 107, "列支敦斯登"},
    {IDS_SHARE_FIRST_COUNTRY + 108, "立陶宛"},
    {IDS_SHARE_FIRST_COUNTRY + 109, "盧森堡"},
    {IDS_SHARE_FIRST_COUNTRY + 110, "澳門"},
    {IDS_SHARE_FIRST_COUNTRY + 111, "馬其頓"},
    {IDS_SHARE_FIRST_COUNTRY + 112, "馬達加斯加"},
    {IDS_SHARE_FIRST_COUNTRY + 113, "馬拉威"},
    {IDS_SHARE_FIRST_COUNTRY + 114, "馬來西亞"},
    {IDS_SHARE_FIRST_COUNTRY + 115, "馬爾地夫"},
    {IDS_SHARE_FIRST_COUNTRY + 116, "馬利"},
    {IDS_SHARE_FIRST_COUNTRY + 117, "馬爾他"},
    {IDS_SHARE_FIRST_COUNTRY + 118, "馬紹爾群島"},
    {IDS_SHARE_FIRST_COUNTRY + 119, "茅利塔尼亞"},
    {IDS_SHARE_FIRST_COUNTRY + 120, "模里西斯"},
    {IDS_SHARE_FIRST_COUNTRY + 121, "墨西哥"},
    {IDS_SHARE_FIRST_COUNTRY + 122, "密克羅尼西亞"},
    {IDS_SHARE_FIRST_COUNTRY + 123, "摩爾多瓦"},
    {IDS_SHARE_FIRST_COUNTRY + 124, "摩納哥"},
    {IDS_SHARE_FIRST_COUNTRY + 125, "蒙古"},
    {IDS_SHARE_FIRST_COUNTRY + 126, "摩洛哥"},
    {IDS_SHARE_FIRST_COUNTRY + 127, "莫三比克"},
    {IDS_SHARE_FIRST_COUNTRY + 128, "緬甸"},
    {IDS_SHARE_FIRST_COUNTRY + 129, "納米比亞"},
    {IDS_SHARE_FIRST_COUNTRY + 130, "諾魯"},
    {IDS_SHARE_FIRST_COUNTRY + 131, "尼泊爾"},
    {IDS_SHARE_FIRST_COUNTRY + 132, "荷蘭"},
    {IDS_SHARE_FIRST_COUNTRY + 133, "荷屬安地列斯"},
    {IDS_SHARE_FIRST_COUNTRY + 134, "新喀里多尼亞"},
    {IDS_SHARE_FIRST_COUNTRY + 135, "紐西蘭"},
    {IDS_SHARE_FIRST_COUNTRY + 136, "尼加拉瓜"},
    {IDS_SHARE_FIRST_COUNTRY + 137, "尼日"},
    {IDS_SHARE_FIRST_COUNTRY + 138, "奈及利亞"},
    {IDS_SHARE_FIRST_COUNTRY + 139, "挪威"},
    {IDS_SHARE_FIRST_COUNTRY + 140, "阿曼"},
    {IDS_SHARE_FIRST_COUNTRY + 141, "巴基斯坦"},
    {IDS_SHARE_FIRST_COUNTRY + 142, "帛琉"},
    {IDS_SHARE_FIRST_COUNTRY + 143, "巴拿馬"},
    {IDS_SHARE_FIRST_COUNTRY + 144, "巴布亞紐幾內亞"},
    {IDS_SHARE_FIRST_COUNTRY + 145, "巴拉圭"},
    {IDS_SHARE_FIRST_COUNTRY + 146, "秘魯"},
    {IDS_SHARE_FIRST_COUNTRY + 147, "菲律賓"},
    {IDS_SHARE_FIRST_COUNTRY + 148, "波蘭"},
    {IDS_SHARE_FIRST_COUNTRY + 149, "葡萄牙"},
    {IDS_SHARE_FIRST_COUNTRY + 150, "波多黎各"},
    {IDS_SHARE_FIRST_COUNTRY + 151, "卡達"},
    {IDS_SHARE_FIRST_COUNTRY + 152, "留尼旺"},
    {IDS_SHARE_FIRST_COUNTRY + 153, "羅馬尼亞"},
    {IDS_SHARE_FIRST_COUNTRY + 154, "俄羅斯"},
    {IDS_SHARE_FIRST_COUNTRY + 155, "盧安達"},
    {IDS_SHARE_FIRST_COUNTRY + 156, "聖克里斯多福及尼維斯"},
    {IDS_SHARE_FIRST_COUNTRY + 157, "聖露西亞"},
    {IDS_SHARE_FIRST_COUNTRY + 158, "聖文森及格瑞那丁"},
    {IDS_SHARE_FIRST_COUNTRY + 159, "薩摩亞"},
    {IDS_SHARE_FIRST_COUNTRY + 160, "聖馬利諾"},
    {IDS_SHARE_FIRST_COUNTRY + 161, "聖多美普林西比"},
    {IDS_SHARE_FIRST_COUNTRY + 162, "沙烏地阿拉伯"},
    {IDS_SHARE_FIRST_COUNTRY + 163, "塞內加爾"},
    {IDS_SHARE_FIRST_COUNTRY + 164, "塞爾維亞與蒙特內哥羅"},
    {IDS_SHARE_FIRST_COUNTRY + 165, "塞席爾"},
    {IDS_SHARE_FIRST_COUNTRY + 166, "獅子山"},
    {IDS_SHARE_FIRST_COUNTRY + 167, "新加坡"},
    {IDS_SHARE_FIRST_COUNTRY + 168, "斯洛伐克"},
    {IDS_SHARE_FIRST_COUNTRY + 169, "斯洛維尼亞"},
    {IDS_SHARE_FIRST_COUNTRY + 170, "索羅門群島"},
    {IDS_SHARE_FIRST_COUNTRY + 171, "索馬利亞"},
    {IDS_SHARE_FIRST_COUNTRY + 172, "南非"},
    {IDS_SHARE_FIRST_COUNTRY + 173, "西班牙"},
    {IDS_SHARE_FIRST_COUNTRY + 174, "斯里蘭卡"},
    {IDS_SHARE_FIRST_COUNTRY + 175, "蘇丹"},
    {IDS_SHARE_FIRST_COUNTRY + 176, "蘇利南"},
    {IDS_SHARE_FIRST_COUNTRY + 177, "史瓦濟蘭"},
    {IDS_SHARE_FIRST_COUNTRY + 178, "瑞典"},
    {IDS_SHARE_FIRST_COUNTRY + 179, "瑞士"},
    {IDS_SHARE_FIRST_COUNTRY + 180, "敘利亞"},
    {IDS_SHARE_FIRST_COUNTRY + 181, "台灣"},
    {IDS_SHARE_FIRST_COUNTRY + 182, "塔吉克"},
    {IDS_SHARE_FIRST_COUNTRY + 183, "坦尚尼亞"},
    {IDS_SHARE_FIRST_COUNTRY + 184, "泰國"},
    {IDS_SHARE_FIRST_COUNTRY + 185, "多哥"},
    {IDS_SHARE_FIRST_COUNTRY + 186, "東加"},
    {IDS_SHARE_FIRST_COUNTRY + 187, "千里達及托巴哥"},
    {IDS_SHARE_FIRST_COUNTRY + 188, "突尼西亞"},
    {IDS_SHARE_FIRST_COUNTRY + 189, "土耳其"},
    {IDS_SHARE_FIRST_COUNTRY + 190, "土庫曼"},
    {IDS_SHARE_FIRST_COUNTRY + 191, "吐瓦魯"},
    {IDS_SHARE_FIRST_COUNTRY + 192, "烏干達"},
    {IDS_SHARE_FIRST_COUNTRY + 193, "烏克蘭"},
    {IDS_SHARE_FIRST_COUNTRY + 194, "阿拉伯聯合大公國"},
    {IDS_SHARE_FIRST_COUNTRY + 195, "英國"},
    {IDS_SHARE_FIRST_COUNTRY + 196, "美國"},
    {IDS_SHARE_FIRST_COUNTRY + 197, "烏拉圭"},
    {IDS_SHARE_FIRST_COUNTRY + 198, "烏茲別克"},
    {IDS_SHARE_FIRST_COUNTRY + 199, "萬那杜"},
    {IDS_SHARE_FIRST_COUNTRY + 200, "梵蒂岡"},
    {IDS_SHARE_FIRST_COUNTRY + 201, "委內瑞拉"},
    {IDS_SHARE_FIRST_COUNTRY + 202, "越南"},
    {IDS_SHARE_FIRST_COUNTRY + 203, "英屬維京群島"},
    {IDS_SHARE_FIRST_COUNTRY + 204, "美屬維京群島"},
    {IDS_SHARE_FIRST_COUNTRY + 205, "瓦利斯群島和富圖那群島"},
    {IDS_SHARE_FIRST_COUNTRY + 206, "西撒哈拉"},
    {IDS_SHARE_FIRST_COUNTRY + 207, "葉門"},
    {IDS_SHARE_FIRST_COUNTRY + 208, "尚比亞"},
    {IDS_SHARE_FIRST_COUNTRY + 209, "辛巴威"},
    {IDS_SHARE_NO_DOMAINS, "無法取得網域名稱。\n請確認網路連線及 DNS 伺服器設定，然後再試一次。"},
    {IDS_SHARE_RESTART_NOW, "必須重新啟動 Lumvex Share 伺服器，變更才會生效。\n要立即重新啟動伺服器嗎？"},
    {IDS_SHARE_NOT_STARTED, "Lumvex Share 伺服器無法啟動。"},
    {IDS_SHARE_STATE_STARTING, "正在啟動"},
    {IDS_SHARE_STATE_STARTING + 1, "執行中"},
    {IDS_SHARE_STATE_STARTING + 2, "已停止"},
    {IDS_SHARE_STATE_STARTING + 3, "正在停止"},
    {IDS_SHARE_STATE_STARTING + 4, "未安裝"},
    {IDS_SHARE_STATE_UNDETERMINED, "無法判斷"},
    {IDS_SHARE_MAIL_SUBJECT_ANONYMOUS, "您的朋友透過 Lumvex Share 與您分享相片"},
    {IDS_SHARE_NOT_STOPPED, "Lumvex Share 伺服器無法停止。"},
    {IDS_SHARE_START_NOW, "Lumvex Share 伺服器目前已停止。\n要立即啟動伺服器嗎？"},
    {IDS_SHARE_ONLY_DISK_FOLDERS, "只有硬碟上的相片才能分享。"},
    {IDS_SHARE_EXCLUDED_FOLDER, "只有沒有從目錄資料庫排除的資料夾才能分享。"},
    {IDS_SHARE_CATEGORY_SHARED, "這個類別已經分享。"},
    {IDS_SHARE_FOLDER_SHARED, "這個資料夾已經分享。"},
    {IDS_SHARE_CATALOGUE_MOVED,
     "目錄資料庫已經移動。\n使用 Lumvex Share 伺服器之前，必須先重新啟動 Lumvex。"},
    {IDS_SHARE_PORT_IN_USE,
     "您選擇的連接埠和位址已經有其他程式在使用。\n請變更伺服器設定，伺服器將不會啟動。"},
    {IDS_SHARE_MAIL_SUBJECT, "%s 透過 Lumvex Share 與您分享相片"},
    {IDS_SHARE_MAIL_INVITATION, "我在網路上分享了一些相片，歡迎按下列連結觀看："},
    {IDS_SHARE_MAIL_CLOSING, "Lumvex Share 讓您直接從自己的電腦，在網路上與親朋好友分享相片。"},
    {IDS_SHARE_STOP_BUTTON, "停止(&T)"},
    {IDS_SHARE_START_BUTTON, "啟動(&T)"},
    {IDS_SHARE_WELCOME_TEXT, "歡迎光臨我的 Lumvex Share 網站！"},
    {IDS_SHARE_LOG_FOLDER, "請選擇記錄檔的資料夾:"},
    {IDS_SHARE_NOT_ASSIGNED, "(未指定)"},
    {IDS_SHARE_PORT_TAKEN,
     "這個連接埠和位址已經有其他程式在使用，Lumvex Share 伺服器將無法啟動。\n請變更連接埠。"},
    {IDS_SHARE_INTEGER_RANGE, "請輸入介於 %d 和 %d 之間的整數。"},
    {IDS_SHARE_NOT_SAVED, "無法儲存 Lumvex Share 伺服器的設定。"},
    {IDS_SHARE_PASSWORD_NOT_REMEMBERED,
     "找不到桌面的金鑰圈，無法記住 Lumvex Share 帳戶的密碼。\n密碼只保留到結束 Lumvex 為止。"},
    {IDS_WEB_CAPTION, "網頁設定"},
    {IDS_WEB_PREVIEW, "預覽(&P)"},
    {IDS_WEB_DOES_NOT_FIT, "網頁大小、標頭、列數與欄數無法配合，縮圖會太小或太大。請變更這些設定。"},
    {IDS_WEB_RESET_QUESTION, "網頁大小、標頭、列數與欄數無法配合，縮圖會太小或太大。\n要將這些設定還原為預設值嗎?"},
    {IDS_WEB_BAD_THUMB_SIZE, "縮圖大小無效"},
    {IDS_WEB_BAD_ROWS, "列數與欄數必須介於 1 到 29 之間，且至少要有兩張縮圖。"},
    {IDS_WEB_PICTURE_SIZE, "圖像大小: %d x %d"},
    {IDS_WEB_BAD_PICTURE_SIZE, "圖像大小無效"},
    {IDS_WEB_THUMB_SIZE, "縮圖大小: %d x %d"},
    {IDS_WEB_UNREADABLE_PICTURE, "無法讀取這個檔案的圖像格式。"},
    {IDS_WEB_PAGE_RANGE, "Page %s must be between %d and %d."},
};

// A small box without a caption that asks the user to wait while a request runs.
const DialogItemResource kPostItems[] = {
    {"Static", "請稍候…", IDC_SHARE_POST_WAIT, 7, 7, 146, 10, DWORD{WS_VISIBLE} | SS_CENTER},
};
const DialogResource kPost = {"", 0, 0, 160, 24, DS_SETFONT, "MS Shell Dlg", 8, kPostItems, std::size(kPostItems)};

// The start dialog shows the one of its three texts that fits its mode.
const DialogItemResource kStartItems[] = {
    {"Static", "正在重新啟動 Lumvex Share 伺服器，請稍候…", IDC_SHARE_START_RESTARTING, 7, 10, 200, 10, SS_CENTER},
    {"Static", "正在啟動 Lumvex Share 伺服器，請稍候…", IDC_SHARE_START_STARTING, 7, 10, 200, 10, SS_CENTER},
    {"Static", "正在停止 Lumvex Share 伺服器，請稍候…", IDC_SHARE_START_STOPPING, 7, 10, 200, 10, SS_CENTER},
};
const DialogResource kStart = {"Lumvex Share", 0, 0, 214, 30, DS_SETFONT, "MS Shell Dlg", 8, kStartItems,
                               std::size(kStartItems)};

constexpr DWORD kTab = DWORD{WS_VISIBLE} | WS_TABSTOP;
constexpr DWORD kEdit = kTab | WS_BORDER;
constexpr DWORD kCheck = kTab | BS_AUTOCHECKBOX;
constexpr DWORD kLabel = WS_VISIBLE;

const DialogItemResource kPropertiesItems[] = {
    {"Static", "分享名稱:", -1, 7, 9, 70, 10, kLabel},
    {"Edit", "", IDC_SHARE_NAME, 80, 7, 170, 14, kEdit},
    {"Static", "位置:", -1, 7, 27, 70, 10, kLabel},
    {"Edit", "", IDC_SHARE_LOCATION, 80, 25, 170, 14, kEdit | ES_READONLY},
    {"Static", "網頁標題:", -1, 7, 45, 70, 10, kLabel},
    {"Edit", "", IDC_SHARE_PAGE_TITLE, 80, 43, 170, 14, kEdit},
    {"Static", "新密碼:", -1, 7, 63, 70, 10, kLabel},
    {"Edit", "", IDC_SHARE_PASSWORD, 80, 61, 170, 14, kEdit | ES_PASSWORD},
    {"Static", "確認密碼:", -1, 7, 81, 70, 10, kLabel},
    {"Edit", "", IDC_SHARE_PASSWORD_AGAIN, 80, 79, 170, 14, kEdit | ES_PASSWORD},
    {"Button", "包含子資料夾(&S)", IDC_SHARE_RECURSIVE, 7, 101, 240, 10, kCheck},
    {"Button", "允許下載完整解析度的相片(&F)", IDC_SHARE_FULL_RESOLUTION, 7, 115, 240, 10, kCheck},
    {"Button", "確定", IDOK, 146, 134, 50, 14, kTab | BS_DEFPUSHBUTTON},
    {"Button", "取消", IDCANCEL, 200, 134, 50, 14, kTab},
};
const DialogResource kProperties = {"分享內容", 0, 0, 257, 155, DS_SETFONT, "MS Shell Dlg", 8, kPropertiesItems,
                                    std::size(kPropertiesItems)};

const DialogItemResource kPanelItems[] = {
    {"Static", "分享名稱:", -1, 0, 2, 70, 10, kLabel},
    {"Edit", "", IDC_SHARE_NAME, 75, 0, 170, 14, kEdit},
    {"Static", "網頁標題:", -1, 0, 20, 70, 10, kLabel},
    {"Edit", "", IDC_SHARE_PAGE_TITLE, 75, 18, 170, 14, kEdit},
    {"Button", "設定密碼(&P)...", IDC_SHARE_SET_PASSWORD, 75, 38, 80, 14, kTab},
    {"Button", "包含子資料夾(&S)", IDC_SHARE_RECURSIVE, 0, 60, 240, 10, kCheck},
    {"Button", "允許下載完整解析度的相片(&F)", IDC_SHARE_FULL_RESOLUTION, 0, 74, 240, 10, kCheck},
};
const DialogResource kPanel = {"", 0, 0, 250, 90, DS_SETFONT, "MS Shell Dlg", 8, kPanelItems, std::size(kPanelItems)};

const DialogItemResource kSetPasswordItems[] = {
    {"Static", "新密碼:", -1, 7, 9, 60, 10, kLabel},
    {"Edit", "", IDC_SETPASS_NEW, 70, 7, 110, 14, kEdit | ES_PASSWORD},
    {"Static", "確認密碼:", -1, 7, 27, 60, 10, kLabel},
    {"Edit", "", IDC_SETPASS_AGAIN, 70, 25, 110, 14, kEdit | ES_PASSWORD},
    {"Button", "確定", IDOK, 76, 46, 50, 14, kTab | BS_DEFPUSHBUTTON},
    {"Button", "取消", IDCANCEL, 130, 46, 50, 14, kTab},
};
const DialogResource kSetPassword = {"設定密碼", 0, 0, 187, 67, DS_SETFONT, "MS Shell Dlg", 8, kSetPasswordItems,
                                     std::size(kSetPasswordItems)};

const DialogItemResource kServerOptionsItems[] = {
    {"Static", "IP 位址:", -1, 7, 9, 70, 10, kLabel},
    {"ComboBox", "", IDC_SERVER_ADDRESS, 80, 7, 120, 80, kTab | CBS_DROPDOWNLIST},
    {"Static", "連接埠:", -1, 7, 27, 70, 10, kLabel},
    {"Edit", "", IDC_SERVER_PORT, 80, 25, 50, 14, kEdit | ES_NUMBER},
    {"Static", "連線逾時 (秒):", -1, 7, 45, 70, 10, kLabel},
    {"Edit", "", IDC_SERVER_TIMEOUT, 80, 43, 50, 14, kEdit | ES_NUMBER},
    {"Button", "啟用記錄檔(&L)", IDC_SERVER_LOG_ENABLE, 7, 63, 200, 10, kCheck},
    {"Edit", "", IDC_SERVER_LOG_PATH, 7, 77, 170, 14, kEdit | ES_READONLY},
    {"Button", "瀏覽(&B)...", IDC_SERVER_LOG_BROWSE, 180, 77, 50, 14, kTab},
    {"Button", "結束 Lumvex 後繼續執行伺服器(&R)", IDC_SERVER_RUN_ON_EXIT, 7, 97, 220, 10, kCheck},
    {"Button", "執行伺服器監視程式(&M)", IDC_SERVER_RUN_MONITOR, 17, 111, 210, 10, kCheck},
    {"Button", "登入時自動啟動伺服器(&A)", IDC_SERVER_AUTO_START, 7, 125, 220, 10, kCheck},
    {"Button", "確定", IDOK, 70, 144, 50, 14, kTab | BS_DEFPUSHBUTTON},
    {"Button", "取消", IDCANCEL, 124, 144, 50, 14, kTab},
    {"Button", "說明(&H)", IDC_SERVER_OPTIONS_HELP, 178, 144, 50, 14, kTab},
};
const DialogResource kServerOptions = {"伺服器設定", 0, 0, 237, 165, DS_SETFONT, "MS Shell Dlg", 8,
                                       kServerOptionsItems, std::size(kServerOptionsItems)};

// The web appearance sheet's pages.
constexpr DWORD kWebRadio = DWORD{WS_VISIBLE} | WS_TABSTOP | BS_AUTORADIOBUTTON;
constexpr DWORD kWebCheck = DWORD{WS_VISIBLE} | WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr DWORD kWebEdit = DWORD{WS_VISIBLE} | WS_TABSTOP | WS_BORDER;

const DialogItemResource kWebHomepageItems[] = {
    {"Static", "首頁:", -1, 7, 7, 200, 10, WS_VISIBLE},
    {"Button", "顯示歡迎文字(&W)", IDC_WEB_WELCOME, 14, 20, 200, 10, kWebRadio | WS_GROUP},
    {"Edit", "", IDC_WEB_HOME_TEXT, 24, 33, 210, 40, kWebEdit | ES_MULTILINE},
    {"Button", "使用背景圖像(&U)", IDC_WEB_HOME_USE_BACKGROUND, 24, 77, 140, 10, kWebCheck},
    {"Button", "背景(&B)...", IDC_WEB_HOME_BACKGROUND, 170, 75, 64, 14, DWORD{WS_VISIBLE} | WS_TABSTOP},
    {"Button", "轉到分享(&R)", IDC_WEB_REDIRECT, 14, 95, 200, 10, kWebRadio},
    {"ComboBox", "", IDC_WEB_HOME_SHARE, 24, 108, 210, 80, DWORD{WS_VISIBLE} | WS_TABSTOP | CBS_DROPDOWNLIST},
    {"Static", "標頭:", -1, 7, 130, 200, 10, WS_VISIBLE},
    {"Button", "標題文字(&T)", IDC_WEB_HEADER_USE_TEXT, 14, 143, 80, 10, kWebCheck},
    {"Edit", "", IDC_WEB_HEADER_TEXT, 98, 141, 136, 14, kWebEdit},
    {"Button", "使用背景圖像(&S)", IDC_WEB_HEADER_USE_BACKGROUND, 14, 161, 140, 10, kWebCheck},
    {"Button", "背景(&G)...", IDC_WEB_HEADER_BACKGROUND, 170, 159, 64, 14, DWORD{WS_VISIBLE} | WS_TABSTOP},
};
const DialogResource kWebHomepage = {"首頁", 0, 0, 242, 180, DS_SETFONT, "MS Shell Dlg", 8, kWebHomepageItems,
                                     std::size(kWebHomepageItems)};

const DialogItemResource kWebPagesItems[] = {
    {"Static", "網頁大小:", -1, 7, 7, 200, 10, WS_VISIBLE},
    {"Button", "預設(&D)", IDC_WEB_SIZE_DEFAULT, 14, 21, 70, 10, kWebRadio | WS_GROUP},
    {"ComboBox", "", IDC_WEB_SIZE_PRESET, 90, 19, 80, 80, DWORD{WS_VISIBLE} | WS_TABSTOP | CBS_DROPDOWNLIST},
    {"Button", "圖像寬度(&I)", IDC_WEB_SIZE_IMAGE_WIDTH, 14, 39, 70, 10, kWebRadio},
    {"ComboBox", "", IDC_WEB_SIZE_WIDTH_COMBO, 90, 37, 80, 80, DWORD{WS_VISIBLE} | WS_TABSTOP | CBS_DROPDOWN},
    {"Button", "自訂(&C)", IDC_WEB_SIZE_CUSTOM, 14, 57, 70, 10, kWebRadio},
    {"Static", "寬度:", IDC_WEB_PAGE_WIDTH_LABEL, 24, 73, 40, 10, WS_VISIBLE},
    {"Edit", "", IDC_WEB_PAGE_WIDTH, 66, 71, 40, 14, kWebEdit | ES_NUMBER},
    {"msctls_updown32", "", IDC_WEB_PAGE_WIDTH_SPIN, 106, 71, 10, 14, WS_VISIBLE},
    {"Static", "高度:", IDC_WEB_PAGE_HEIGHT_LABEL, 124, 73, 40, 10, WS_VISIBLE},
    {"Edit", "", IDC_WEB_PAGE_HEIGHT, 166, 71, 40, 14, kWebEdit | ES_NUMBER},
    {"msctls_updown32", "", IDC_WEB_PAGE_HEIGHT_SPIN, 206, 71, 10, 14, WS_VISIBLE},
    {"Static", "背景:", -1, 7, 95, 200, 10, WS_VISIBLE},
    {"Button", "單色(&O)", IDC_WEB_SOLID, 14, 109, 70, 10, kWebRadio | WS_GROUP},
    {"Button", "", IDC_WEB_PAGE_COLOUR, 90, 107, 40, 14, DWORD{WS_VISIBLE} | WS_TABSTOP},
    {"Button", "並排圖像(&T)", IDC_WEB_TILE, 14, 127, 70, 10, kWebRadio},
    {"Button", "瀏覽(&B)...", IDC_WEB_PAGE_BROWSE, 90, 125, 64, 14, DWORD{WS_VISIBLE} | WS_TABSTOP},
    {"Static", "標題背景色彩:", -1, 7, 149, 80, 10, WS_VISIBLE},
    {"Button", "", IDC_WEB_CAPTION_BACK_COLOUR, 90, 147, 40, 14, DWORD{WS_VISIBLE} | WS_TABSTOP},
    {"Static", "標題文字色彩:", -1, 7, 167, 80, 10, WS_VISIBLE},
    {"Button", "", IDC_WEB_CAPTION_TEXT_COLOUR, 90, 165, 40, 14, DWORD{WS_VISIBLE} | WS_TABSTOP},
};
const DialogResource kWebPages = {"網頁", 0, 0, 242, 186, DS_SETFONT, "MS Shell Dlg", 8, kWebPagesItems,
                                  std::size(kWebPagesItems)};

const DialogItemResource kWebImagesItems[] = {
    {"Static", "最大圖像大小:", -1, 7, 7, 200, 10, WS_VISIBLE},
    // P is the sheet's Preview button.
    {"Button", "預設(&D)", IDC_WEB_IMAGE_PRESET_MODE, 14, 21, 70, 10, kWebRadio | WS_GROUP},
    {"ComboBox", "", IDC_WEB_IMAGE_PRESET, 90, 19, 80, 80, DWORD{WS_VISIBLE} | WS_TABSTOP | CBS_DROPDOWNLIST},
    {"Button", "自訂(&C)", IDC_WEB_IMAGE_CUSTOM_MODE, 14, 39, 70, 10, kWebRadio},
    {"Static", "寬度:", IDC_WEB_IMAGE_WIDTH_LABEL, 24, 55, 40, 10, WS_VISIBLE},
    {"Edit", "", IDC_WEB_IMAGE_WIDTH, 66, 53, 40, 14, kWebEdit | ES_NUMBER},
    {"msctls_updown32", "", IDC_WEB_IMAGE_WIDTH_SPIN, 106, 53, 10, 14, WS_VISIBLE},
    {"Static", "高度:", IDC_WEB_IMAGE_HEIGHT_LABEL, 124, 55, 40, 10, WS_VISIBLE},
    {"Edit", "", IDC_WEB_IMAGE_HEIGHT, 166, 53, 40, 14, kWebEdit | ES_NUMBER},
    {"msctls_updown32", "", IDC_WEB_IMAGE_HEIGHT_SPIN, 206, 53, 10, 14, WS_VISIBLE},
    {"Static", "圖像下方顯示:", -1, 7, 75, 200, 10, WS_VISIBLE},
    {"Button", "檔案名稱", 4002, 14, 89, 100, 10, kWebCheck},
    {"Button", "檔案大小", 4003, 14, 103, 100, 10, kWebCheck},
    {"Button", "尺寸", 4004, 14, 117, 100, 10, kWebCheck},
    {"Button", "修改日期", 3989, 14, 131, 100, 10, kWebCheck},
    {"Button", "評等", 4007, 124, 89, 100, 10, kWebCheck},
    {"Button", "標題", 4005, 124, 103, 100, 10, kWebCheck},
    {"Button", "附註", 3994, 124, 117, 100, 10, kWebCheck},
    {"Button", "作者", 4006, 124, 131, 100, 10, kWebCheck},
    {"Static", "", IDC_WEB_IMAGE_SIZE_TEXT, 7, 151, 220, 10, WS_VISIBLE},
};
const DialogResource kWebImages = {"圖像", 0, 0, 242, 170, DS_SETFONT, "MS Shell Dlg", 8, kWebImagesItems,
                                   std::size(kWebImagesItems)};

const DialogItemResource kWebThumbnailsItems[] = {
    {"Static", "列數:", -1, 7, 9, 40, 10, WS_VISIBLE},
    {"Edit", "", IDC_WEB_THUMB_ROWS, 50, 7, 36, 14, kWebEdit | ES_NUMBER},
    {"msctls_updown32", "", IDC_WEB_THUMB_ROWS_SPIN, 86, 7, 10, 14, WS_VISIBLE},
    {"Static", "欄數:", -1, 110, 9, 40, 10, WS_VISIBLE},
    {"Edit", "", IDC_WEB_THUMB_COLS, 150, 7, 36, 14, kWebEdit | ES_NUMBER},
    {"msctls_updown32", "", IDC_WEB_THUMB_COLS_SPIN, 186, 7, 10, 14, WS_VISIBLE},
    {"Static", "縮圖下方顯示:", -1, 7, 29, 200, 10, WS_VISIBLE},
    {"Button", "檔案名稱", 3985, 14, 43, 100, 10, kWebCheck},
    {"Button", "檔案大小", 3972, 14, 57, 100, 10, kWebCheck},
    {"Button", "尺寸", 3986, 14, 71, 100, 10, kWebCheck},
    {"Button", "修改日期", 3990, 14, 85, 100, 10, kWebCheck},
    {"Button", "評等", 3987, 124, 43, 100, 10, kWebCheck},
    {"Button", "標題", 3966, 124, 57, 100, 10, kWebCheck},
    {"Button", "作者", 3991, 124, 71, 100, 10, kWebCheck},
    {"Static", "", IDC_WEB_THUMB_SIZE_TEXT, 7, 105, 220, 10, WS_VISIBLE},
};
const DialogResource kWebThumbnails = {"縮圖", 0, 0, 242, 124, DS_SETFONT, "MS Shell Dlg", 8, kWebThumbnailsItems,
                                       std::size(kWebThumbnailsItems)};

const DialogItemResource kRestrictionsItems[] = {
    {"Static", "拒絕下列 IP 位址的連線:", -1, 7, 7, 175, 10, kLabel},
    {"Edit", "", IDC_RESTRICT_ADDRESS, 7, 20, 120, 14, kEdit},
    {"Button", "新增(&A)", IDC_RESTRICT_ADD, 132, 20, 50, 14, kTab},
    {"ListBox", "", IDC_RESTRICT_LIST, 7, 38, 120, 80, kEdit},
    {"Button", "移除(&R)", IDC_RESTRICT_REMOVE, 132, 38, 50, 14, kTab},
    {"Button", "確定", IDOK, 78, 124, 50, 14, kTab | BS_DEFPUSHBUTTON},
    {"Button", "取消", IDCANCEL, 132, 124, 50, 14, kTab},
};
const DialogResource kRestrictions = {"IP 限制", 0, 0, 189, 145, DS_SETFONT, "MS Shell Dlg", 8, kRestrictionsItems,
                                      std::size(kRestrictionsItems)};

const DialogItemResource kAccountItems[] = {
    {"Static", "網站名稱:", -1, 7, 9, 60, 10, kLabel},
    {"Edit", "", IDC_ACCOUNT_SITE, 70, 7, 90, 14, kEdit},
    {"Static", ".", -1, 162, 9, 6, 10, kLabel},
    {"ComboBox", "", IDC_ACCOUNT_DOMAIN_LIST, 170, 7, 100, 80, DWORD{WS_TABSTOP} | CBS_DROPDOWNLIST | WS_DISABLED},
    {"Edit", "", IDC_ACCOUNT_DOMAIN_EDIT, 170, 7, 100, 14, WS_BORDER | ES_READONLY},
    {"Static", "電子郵件:", -1, 7, 29, 60, 10, kLabel},
    {"Edit", "", IDC_ACCOUNT_EMAIL, 70, 27, 200, 14, kEdit},
    {"Button", "設定密碼(&P)...", IDC_ACCOUNT_SET_PASSWORD, 70, 47, 90, 14, kTab},
    {"Button", "變更帳戶(&C)...", IDC_ACCOUNT_CHANGE, 166, 47, 104, 14, kTab},
    {"Button", "確定", IDOK, 166, 70, 50, 14, kTab | BS_DEFPUSHBUTTON},
    {"Button", "取消", IDCANCEL, 220, 70, 50, 14, kTab},
};
const DialogResource kAccount = {"帳戶", 0, 0, 277, 91, DS_SETFONT, "MS Shell Dlg", 8, kAccountItems,
                                 std::size(kAccountItems)};

// The share list's frame: the list child sits in the top left corner.
const DialogItemResource kSharesItems[] = {
    {"Button", "確定", IDOK, 142, 198, 50, 14, kTab | BS_DEFPUSHBUTTON},
    {"Button", "取消", IDCANCEL, 196, 198, 50, 14, kTab},
    {"Button", "說明(&H)", IDC_SERVER_SHARES_HELP, 250, 198, 50, 14, kTab},
};
const DialogResource kShares = {"分享", 0, 0, 307, 219, DS_SETFONT, "MS Shell Dlg", 8, kSharesItems,
                                std::size(kSharesItems)};

const DialogItemResource kListItems[] = {
    {"Static", "下列資料夾和類別已經透過 Lumvex Share 伺服器分享。", -1, 0, 0, 300, 10, kLabel},
    {"Static", "", IDC_SHARE_LIST, 0, 14, 300, 110, kLabel},
    {"Button", "新增資料夾(&F)...", IDC_SHARE_ADD_FOLDER, 0, 130, 72, 14, kTab},
    {"Button", "新增類別(&C)...", IDC_SHARE_ADD_CATEGORY, 76, 130, 72, 14, kTab},
    {"Button", "移除(&R)", IDC_SHARE_REMOVE, 152, 130, 72, 14, kTab},
    {"Button", "內容(&P)...", IDC_SHARE_PROPERTIES_BUTTON, 228, 130, 72, 14, kTab},
    {"Static", "網頁標題:", -1, 0, 154, 60, 10, kLabel},
    {"Edit", "", IDC_SHARE_WEB_SITE_NAME, 64, 152, 236, 14, kEdit},
    {"Button", "前往我的網頁(&G)", IDC_SHARE_MY_WEB_PAGE, 200, 172, 100, 14, kTab},
};
const DialogResource kShareList = {"", 0, 0, 300, 190, DS_SETFONT, "MS Shell Dlg", 8, kListItems, std::size(kListItems)};

constexpr DWORD kRadio = kTab | BS_AUTORADIOBUTTON;
constexpr DWORD kFirstRadio = kRadio | WS_GROUP;
constexpr DWORD kList = kTab | CBS_DROPDOWNLIST;
constexpr DWORD kText = WS_VISIBLE;

// The wizards' pages: interior pages are 317 by 143 units, exterior ones 317 by 193.
DialogResource Page(const DialogItemResource* items, std::size_t count, int height = 143)
{
    return {"", 0, 0, 317, static_cast<short>(height), DS_SETFONT, "MS Shell Dlg", 8, items, count};
}

const DialogItemResource kDnsPage1Items[] = {
    {"Static", "網站名稱讓朋友以容易記住的位址找到您的相片，即使您的電腦位址改變也一樣。", -1, 21, 1, 275, 24, kText},
    {"Button", "是，為我設定網站名稱(&Y)", IDC_DNS_YES, 21, 34, 250, 10, kFirstRadio},
    {"Button", "否，我要使用自己的網域名稱(&O)", IDC_DNS_NO, 21, 50, 250, 10, kRadio},
};
const DialogItemResource kDnsPage2Items[] = {
    {"Button", "我是新使用者(&U)", IDC_DNS_NEW_USER, 21, 10, 250, 10, kFirstRadio},
    {"Button", "我已經有網站名稱(&E)", IDC_DNS_OLD_USER, 21, 26, 250, 10, kRadio},
};
const DialogItemResource kDnsNewItems[] = {
    {"Static", "姓名:", -1, 21, 3, 70, 10, kText},
    {"Edit", "", IDC_DNS_NAME, 95, 1, 180, 14, kEdit},
    {"Static", "公司:", -1, 21, 21, 70, 10, kText},
    {"Edit", "", IDC_DNS_COMPANY, 95, 19, 180, 14, kEdit},
    {"Static", "電子郵件:", -1, 21, 39, 70, 10, kText},
    {"Edit", "", IDC_DNS_EMAIL, 95, 37, 180, 14, kEdit},
    {"Static", "國家/地區:", -1, 21, 57, 70, 10, kText},
    {"ComboBox", "", IDC_DNS_COUNTRY, 95, 55, 180, 120, kList},
    {"Static", "密碼:", -1, 21, 75, 70, 10, kText},
    {"Edit", "", IDC_DNS_NEW_PASSWORD, 95, 73, 180, 14, kEdit | ES_PASSWORD},
    {"Static", "確認密碼:", -1, 21, 93, 70, 10, kText},
    {"Edit", "", IDC_DNS_NEW_PASSWORD_AGAIN, 95, 91, 180, 14, kEdit | ES_PASSWORD},
};
const DialogItemResource kDnsOldItems[] = {
    {"Static", "網站名稱:", -1, 21, 3, 70, 10, kText},
    {"Edit", "", IDC_DNS_OLD_SITE, 95, 1, 180, 14, kEdit},
    {"Static", "網域:", -1, 21, 21, 70, 10, kText},
    {"ComboBox", "", IDC_DNS_OLD_DOMAIN_LIST, 95, 19, 180, 80, kList},
    {"Edit", "", IDC_DNS_OLD_DOMAIN_EDIT, 95, 19, 180, 14, kEdit | ES_READONLY},
    {"Static", "密碼:", -1, 21, 39, 70, 10, kText},
    {"Edit", "", IDC_DNS_OLD_PASSWORD, 95, 37, 180, 14, kEdit | ES_PASSWORD},
    {"Button", "寄送我的密碼(&M)", IDC_DNS_MAIL_PASSWORD, 95, 58, 90, 14, kTab},
};
const DialogItemResource kDnsServerItems[] = {
    {"Static", "網站名稱:", -1, 21, 3, 70, 10, kText},
    {"Edit", "", IDC_DNS_SERVER_SITE, 95, 1, 180, 14, kEdit},
    {"Static", "網域:", -1, 21, 21, 70, 10, kText},
    {"ComboBox", "", IDC_DNS_SERVER_DOMAIN_LIST, 95, 19, 180, 80, kList},
    {"Edit", "", IDC_DNS_SERVER_DOMAIN_EDIT, 95, 19, 180, 14, kEdit | ES_READONLY},
};
const DialogItemResource kDnsFinishedItems[] = {
    {"Static", "您的帳戶已經設定完成。", -1, 115, 8, 190, 40, kText},
};
const DialogItemResource kDnsErrorItems[] = {
    {"Static", "無法設定網站名稱。", -1, 115, 8, 190, 20, kText},
    {"Static", "找不到網站名稱伺服器。請檢查網路連線，稍後再試一次。", -1, 115, 34, 190, 40, kText},
};
const DialogItemResource kDnsOwnItems[] = {
    {"Static", "網域名稱:", -1, 21, 3, 70, 10, kText},
    {"Edit", "", IDC_DNS_OWN_DOMAIN, 95, 1, 180, 14, kEdit},
};
const DialogItemResource kWelcomeItems[] = {
    {"Static", "歡迎使用分享相片精靈", IDC_SHARE_WELCOME_TITLE, 115, 8, 190, 40, kText},
    {"Static", "這個精靈協助您透過 Lumvex Share 伺服器，在網路上與親朋好友分享資料夾或類別中的相片。", -1, 115,
     52, 190, 40, kText},
    {"Static", "按 [下一步] 繼續。", -1, 115, 100, 190, 10, kText},
    {"Button", "下次略過這個步驟(&S)", IDC_SHARE_SKIP_WELCOME, 115, 170, 190, 10, kCheck},
};
const DialogItemResource kSharePropItems[] = {
    {"Static", "", -1, 21, 1, 10, 10, kText},
};
const DialogItemResource kCompleteItems[] = {
    {"Static", "恭喜！", -1, 115, 8, 190, 20, kText},
    {"Static", "您的相片已經分享。朋友可以在下列位址看到它們：", -1, 115, 34, 190, 20, kText},
    {"Static", "按這裡開啟您的網站", IDC_SHARE_SITE_LINK, 115, 58, 190, 10, kText | SS_NOTIFY},
    {"Static", "", IDC_SHARE_WARNING_ICON, 115, 80, 20, 20, 0},
    {"Static", "無法確認伺服器的連線。請檢查網際網路連線，以及防火牆或路由器的設定。", IDC_SHARE_NOT_VERIFIED, 140,
     80, 165, 40, 0},
    {"Button", "寄送網站位址給朋友(&T)", IDC_SHARE_TELL_FRIEND, 115, 170, 190, 10, kCheck},
};
const DialogItemResource kShareErrorItems[] = {
    {"Static", "Lumvex Share 伺服器無法啟動。", -1, 115, 8, 190, 20, kText},
    {"Static", "您的分享已經建立。請檢查伺服器選項，然後再啟動伺服器。", -1, 115, 34, 190, 40, kText},
};

const DialogResource kDnsPage1 = Page(kDnsPage1Items, std::size(kDnsPage1Items));
const DialogResource kDnsPage2 = Page(kDnsPage2Items, std::size(kDnsPage2Items));
const DialogResource kDnsNew = Page(kDnsNewItems, std::size(kDnsNewItems));
const DialogResource kDnsOld = Page(kDnsOldItems, std::size(kDnsOldItems));
const DialogResource kDnsServer = Page(kDnsServerItems, std::size(kDnsServerItems));
const DialogResource kDnsFinished = Page(kDnsFinishedItems, std::size(kDnsFinishedItems), 193);
const DialogResource kDnsError = Page(kDnsErrorItems, std::size(kDnsErrorItems), 193);
const DialogResource kDnsOwn = Page(kDnsOwnItems, std::size(kDnsOwnItems));
const DialogResource kWelcome = Page(kWelcomeItems, std::size(kWelcomeItems), 193);
const DialogResource kShareProp = Page(kSharePropItems, std::size(kSharePropItems));
const DialogResource kComplete = Page(kCompleteItems, std::size(kCompleteItems), 193);
const DialogResource kShareError = Page(kShareErrorItems, std::size(kShareErrorItems), 193);

HINSTANCE Register()
{
    HINSTANCE instance = RegisterStringTable("LumvexSharing", kStrings);
    RegisterDialog(instance, IDD_SHARE_POST, kPost);
    RegisterDialog(instance, IDD_SHARE_START, kStart);
    RegisterDialog(instance, IDD_SHARE_PROPERTIES, kProperties);
    RegisterDialog(instance, IDD_SHARE_PANEL, kPanel);
    RegisterDialog(instance, IDD_SHARE_SET_PASSWORD, kSetPassword);
    RegisterDialog(instance, IDD_SERVER_OPTIONS, kServerOptions);
    RegisterDialog(instance, IDD_SERVER_RESTRICTIONS, kRestrictions);
    RegisterDialog(instance, IDD_SERVER_SHARES, kShares);
    RegisterDialog(instance, IDD_ACCOUNT, kAccount);
    RegisterDialog(instance, IDD_WEB_HOMEPAGE, kWebHomepage);
    RegisterDialog(instance, IDD_WEB_PAGES, kWebPages);
    RegisterDialog(instance, IDD_WEB_IMAGES, kWebImages);
    RegisterDialog(instance, IDD_WEB_THUMBNAILS, kWebThumbnails);
    const std::pair<UINT, const DialogResource*> pages[] = {
        {IDD_DNS_PAGE_1, &kDnsPage1},     {IDD_DNS_PAGE_2, &kDnsPage2},       {IDD_DNS_ACCOUNT_NEW, &kDnsNew},
        {IDD_DNS_ACCOUNT_OLD, &kDnsOld},  {IDD_DNS_SERVER, &kDnsServer},      {IDD_DNS_FINISHED, &kDnsFinished},
        {IDD_DNS_ERROR, &kDnsError},      {IDD_DNS_OWN_DOMAIN, &kDnsOwn},     {IDD_SHARE_WELCOME, &kWelcome},
        {IDD_SHARE_PROP_PAGE, &kShareProp}, {IDD_SHARE_LIST, &kShareList}, {IDD_SHARE_COMPLETE, &kComplete}, {IDD_SHARE_ERROR, &kShareError},
    };
    for (const auto& [id, page] : pages)
        RegisterDialog(instance, id, *page);
    return instance;
}

} // namespace

HINSTANCE SharingInstance()
{
    static HINSTANCE instance = Register();
    return instance;
}

const char* SharingString(UINT id)
{
    const char* text = FindResourceString(SharingInstance(), id);
    return text ? text : "";
}

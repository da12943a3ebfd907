#include "desktopgrab/GrabStrings.h"

namespace desktopgrab {

namespace {

struct StringEntry {
    int id;
    const char* text;
};

constexpr StringEntry kStrings[] = {
    {6, "在指定的时间之后将进行屏幕捕获."},
    {7, "将鼠标指针放置在你想要捕获的区域的左上角.  按下并不要放开鼠标按钮."},
    {8, "按对角线方向拖动鼠标指针到该区域的右下角.  放开鼠标按钮捕获请求的区域."},
    {9, "移动该矩形到请求的位置并按下鼠标按钮以捕获在该矩形内部区域的屏幕."},
    {10, "屏幕捕获!"},
    {11, "将鼠标指针移动到你想要捕获的窗口或部分, 然后点击鼠标按钮."},
    {12, "捕获的图像现在处于剪切板中."},
    {13, "将捕获的图像保存为一个已支持的文件格式."},
    {14, "捕获的图像已传送到该编辑器."},
    {15, "屏幕捕获失败!"},
    {17, "请参阅帮助文件了解更多信息."},
    {19, "按下"},
    {20, "以进行屏幕捕获."},
    {21, "弹出你想要捕获的菜单然后按下热键."},
    {22, "在指定的时间过去之前弹出菜单."},
    {23, "打开菜单并按下热键."},
    {24, "在指定的时间过去之前打开菜单."},
};

} // namespace

const char* GrabString(int id)
{
    for (const StringEntry& entry : kStrings)
        if (entry.id == id)
            return entry.text;
    return "";
}

} // namespace desktopgrab

// The strings and items of the camera-field lookup lists (the EXIF 2.2 values of each
// enumerated tag). Each list's value ids run in key order; MeteringMode's are the only ones
// numbered apart from their neighbours.

#include "catalogue/tables/ExifLists.h"

#include <iterator>

namespace {

const StringResource kStrings[] = {
    {22517, "方向"}, // Orientation
    {22789, "上左"},
    {22790, "上右"},
    {22791, "下右"},
    {22792, "下左"},
    {22793, "左上"},
    {22794, "右上"},
    {22795, "右下"},
    {22796, "左下"},
    {22520, "解析度單元"}, // ResolutionUnit
    {22797, "英吋"},
    {22798, "釐米"},
    {22527, "YCbCr 位置"}, // YCbCrPositioning
    {22799, "中央"},
    {22800, "兩邊"},
    {22532, "曝光程式"}, // ExposureProgram
    {22801, "未定義"},
    {22802, "手動"},
    {22803, "常規程式"},
    {22804, "光圈優先"},
    {22805, "快門優先"},
    {22806, "創意程式"},
    {22807, "動作程式"},
    {22808, "豎拍模式"},
    {22809, "橫拍模式"},
    {22547, "測光模式"}, // MeteringMode
    {22919, "未知"},
    {22920, "平均"},
    {22921, "平均中央為主"},
    {22922, "點"},
    {22923, "多點"},
    {22924, "模式"},
    {22925, "部分"},
    {22926, "其他"},
    {22548, "光源"}, // LightSource
    {22810, "未知"},
    {22811, "日光"},
    {22812, "螢光燈"},
    {22813, "鎢光"},
    {22814, "閃光燈"},
    {22815, "晴天"},
    {22816, "多雲"},
    {22817, "陰影"},
    {22818, "日光螢光"},
    {22819, "白螢光"},
    {22820, "冷白螢光"},
    {22821, "白螢光"},
    {22822, "標準光線 A"},
    {22823, "標準光線 B"},
    {22824, "標準光線 C"},
    {22825, "D55"},
    {22826, "D65"},
    {22827, "D75"},
    {22828, "D50"},
    {22829, "ISO 工作間鎢光"},
    {22830, "其他"},
    {22549, "閃光燈"}, // Flash
    {22831, "未閃光"},
    {22832, "已閃光"},
    {22833, "未偵測到反光"},
    {22834, "偵測到反光"},
    {22835, "已閃光，強制閃光模式，未偵測到反光"},
    {22836, "已閃光，強制閃光模式，已偵測到反光"},
    {22837, "未閃光，強制閃光模式"},
    {22838, "未閃光，自動模式"},
    {22839, "已閃光，自動模式"},
    {22840, "已閃光，自動模式，未偵測到反光"},
    {22841, "已閃光，自動模式，已偵測到反光"},
    {22842, "無閃光功能"},
    {22843, "已閃光，消除紅眼模式"},
    {22844, "已閃光，消除紅眼模式，未偵測到反光"},
    {22845, "已閃光，消除紅眼模式，已偵測到反光"},
    {22846, "已閃光，強制閃光模式，消除紅眼模式"},
    {22847, "已閃光，強制閃光模式，消除紅眼模式，未偵測到反光"},
    {22848, "已閃光，強制閃光模式，消除紅眼模式，已偵測到反光"},
    {22849, "已閃光，自動模式，消除紅眼模式"},
    {22850, "已閃光，自動模式，未偵測到反光，消除紅眼模式"},
    {22851, "已閃光，自動模式，已偵測到反光，消除紅眼模式"},
    {22557, "色彩空間"}, // ColorSpace
    {22852, "sRGB"},
    {22853, "未校準"},
    {22566, "焦平面解析度單元"}, // FocalPlaneResolutionUnit
    {22854, "英吋"},
    {22569, "感光方式"}, // SensingMethod
    {22855, "未定義"},
    {22856, "單芯色彩區域測感器"},
    {22857, "雙芯色彩區域測感器"},
    {22858, "三芯色彩區域測感器"},
    {22859, "彩色順序區域測感器"},
    {22860, "三線測感器"},
    {22861, "彩色順序線性測感器"},
    {22570, "檔案來源"}, // FileSource
    {22862, "DSC"},
    {22571, "場景類型"}, // SceneType
    {22863, "一個直接拍攝的圖像"},
    {22574, "自訂修正"}, // CustomRendered
    {22864, "正常程序"},
    {22865, "自訂程序"},
    {22575, "曝光模式"}, // ExposureMode
    {22866, "自動曝光"},
    {22867, "手動曝光"},
    {22868, "自動包圍式曝光"},
    {22576, "白平衡"}, // WhiteBalance
    {22869, "自動白平衡"},
    {22870, "手動白平衡"},
    {22579, "場景捕捉類型"}, // SceneCaptureType
    {22871, "標準"},
    {22872, "橫排"},
    {22873, "直排"},
    {22874, "夜景"},
    {22580, "補償控制"}, // GainControl
    {22875, "無"},
    {22876, "高位少量補償"},
    {22877, "高位大量補償"},
    {22878, "低位少量補償"},
    {22879, "低位大量補償"},
    {22581, "對比度"}, // Contrast
    {22880, "正常"},
    {22881, "柔和"},
    {22882, "清晰"},
    {22582, "濃度"}, // Saturation
    {22883, "正常"},
    {22884, "低濃度"},
    {22885, "高濃度"},
    {22583, "清晰"}, // Sharpness
    {22886, "正常"},
    {22887, "柔和"},
    {22888, "清晰"},
    {22585, "主體距離範圍"}, // SubjectDistanceRange
    {22889, "未知"},
    {22890, "微距"},
    {22891, "近景"},
    {22892, "遠景"},
    {22588, "GPS 緯度參照"}, // GPSLatitudeRef
    {22893, "北緯"},
    {22894, "南緯"},
    {22590, "GPS 經度參照"}, // GPSLongitudeRef
    {22895, "東經"},
    {22896, "西經"},
    {22592, "GPS 海拔高度參照"}, // GPSAltitudeRef
    {22897, "海平面"},
    {22898, "海平面參照 (負值)"},
    {22596, "GPS 狀態"}, // GPSStatus
    {22899, "步進測量"},
    {22900, "協同測量"},
    {22597, "GPS 測量模式"}, // GPSMeasureMode
    {22901, "2 維測量"},
    {22902, "3 維測量"},
    {22599, "GPS速度參照"}, // GPSSpeedRef
    {22903, "每小時公里數"},
    {22904, "每小時英里數"},
    {22905, "節"},
    {22601, "GPS 軌道參照"}, // GPSTrackRef
    {22906, "實際方向"},
    {22907, "磁場方向"},
    {22603, "GPS 圖像方向參照"}, // GPSImgDirectionRef
    {22908, "實際方向"},
    {22909, "磁場方向"},
    {22606, "GPS 目的地緯度參照"}, // GPSDestLatitudeRef
    {22910, "北緯"},
    {22911, "南緯"},
    {22608, "GPS 目的地經度參照"}, // GPSDestLongitudeRef
    {22912, "東經"},
    {22913, "西經"},
    {22610, "GPS 目的地方位參照"}, // GPSDestBearingRef
    {22914, "實際方向"},
    {22915, "磁場方向"},
    {22612, "GPS 目的地距離參照"}, // GPSDestDistanceRef
    {22916, "公里"},
    {22917, "英里"},
    {22918, "節"},
};

const ExifListItem kOrientation[] = {{"1", 22789}, {"2", 22790}, {"3", 22791}, {"4", 22792}, {"5", 22793}, {"6", 22794}, {"7", 22795}, {"8", 22796}};
const ExifListItem kResolutionUnit[] = {{"2", 22797}, {"3", 22798}};
const ExifListItem kYCbCrPositioning[] = {{"1", 22799}, {"2", 22800}};
const ExifListItem kExposureProgram[] = {{"0", 22801}, {"1", 22802}, {"2", 22803}, {"3", 22804}, {"4", 22805}, {"5", 22806}, {"6", 22807}, {"7", 22808}, {"8", 22809}};
const ExifListItem kMeteringMode[] = {{"0", 22919}, {"1", 22920}, {"2", 22921}, {"3", 22922}, {"4", 22923}, {"5", 22924}, {"6", 22925}, {"255", 22926}};
const ExifListItem kLightSource[] = {{"0", 22810}, {"1", 22811}, {"2", 22812}, {"3", 22813}, {"4", 22814}, {"9", 22815}, {"10", 22816}, {"11", 22817}, {"12", 22818}, {"13", 22819}, {"14", 22820}, {"15", 22821}, {"17", 22822}, {"18", 22823}, {"19", 22824}, {"20", 22825}, {"21", 22826}, {"22", 22827}, {"23", 22828}, {"24", 22829}, {"255", 22830}};
const ExifListItem kFlash[] = {{"0", 22831}, {"1", 22832}, {"5", 22833}, {"7", 22834}, {"13", 22835}, {"15", 22836}, {"16", 22837}, {"24", 22838}, {"25", 22839}, {"29", 22840}, {"31", 22841}, {"32", 22842}, {"65", 22843}, {"69", 22844}, {"71", 22845}, {"73", 22846}, {"77", 22847}, {"79", 22848}, {"89", 22849}, {"93", 22850}, {"95", 22851}};
const ExifListItem kColorSpace[] = {{"1", 22852}, {"65535", 22853}};
const ExifListItem kFocalPlaneResolutionUnit[] = {{"2", 22854}};
const ExifListItem kSensingMethod[] = {{"1", 22855}, {"2", 22856}, {"3", 22857}, {"4", 22858}, {"5", 22859}, {"7", 22860}, {"8", 22861}};
const ExifListItem kFileSource[] = {{"3", 22862}};
const ExifListItem kSceneType[] = {{"1", 22863}};
const ExifListItem kCustomRendered[] = {{"0", 22864}, {"1", 22865}};
const ExifListItem kExposureMode[] = {{"0", 22866}, {"1", 22867}, {"2", 22868}};
const ExifListItem kWhiteBalance[] = {{"0", 22869}, {"1", 22870}};
const ExifListItem kSceneCaptureType[] = {{"0", 22871}, {"1", 22872}, {"2", 22873}, {"3", 22874}};
const ExifListItem kGainControl[] = {{"0", 22875}, {"1", 22876}, {"2", 22877}, {"3", 22878}, {"4", 22879}};
const ExifListItem kContrast[] = {{"0", 22880}, {"1", 22881}, {"2", 22882}};
const ExifListItem kSaturation[] = {{"0", 22883}, {"1", 22884}, {"2", 22885}};
const ExifListItem kSharpness[] = {{"0", 22886}, {"1", 22887}, {"2", 22888}};
const ExifListItem kSubjectDistanceRange[] = {{"0", 22889}, {"1", 22890}, {"2", 22891}, {"3", 22892}};
const ExifListItem kGPSLatitudeRef[] = {{"N", 22893}, {"S", 22894}};
const ExifListItem kGPSLongitudeRef[] = {{"E", 22895}, {"W", 22896}};
const ExifListItem kGPSAltitudeRef[] = {{"0", 22897}, {"1", 22898}};
const ExifListItem kGPSStatus[] = {{"A", 22899}, {"V", 22900}};
const ExifListItem kGPSMeasureMode[] = {{"2", 22901}, {"3", 22902}};
const ExifListItem kGPSSpeedRef[] = {{"K", 22903}, {"M", 22904}, {"N", 22905}};
const ExifListItem kGPSTrackRef[] = {{"T", 22906}, {"M", 22907}};
const ExifListItem kGPSImgDirectionRef[] = {{"T", 22908}, {"M", 22909}};
const ExifListItem kGPSDestLatitudeRef[] = {{"N", 22910}, {"S", 22911}};
const ExifListItem kGPSDestLongitudeRef[] = {{"E", 22912}, {"W", 22913}};
const ExifListItem kGPSDestBearingRef[] = {{"T", 22914}, {"M", 22915}};
const ExifListItem kGPSDestDistanceRef[] = {{"K", 22916}, {"M", 22917}, {"N", 22918}};

const ExifList kLists[] = {
    {22517, kOrientation, std::size(kOrientation)},
    {22520, kResolutionUnit, std::size(kResolutionUnit)},
    {22527, kYCbCrPositioning, std::size(kYCbCrPositioning)},
    {22532, kExposureProgram, std::size(kExposureProgram)},
    {22547, kMeteringMode, std::size(kMeteringMode)},
    {22548, kLightSource, std::size(kLightSource)},
    {22549, kFlash, std::size(kFlash)},
    {22557, kColorSpace, std::size(kColorSpace)},
    {22566, kFocalPlaneResolutionUnit, std::size(kFocalPlaneResolutionUnit)},
    {22569, kSensingMethod, std::size(kSensingMethod)},
    {22570, kFileSource, std::size(kFileSource)},
    {22571, kSceneType, std::size(kSceneType)},
    {22574, kCustomRendered, std::size(kCustomRendered)},
    {22575, kExposureMode, std::size(kExposureMode)},
    {22576, kWhiteBalance, std::size(kWhiteBalance)},
    {22579, kSceneCaptureType, std::size(kSceneCaptureType)},
    {22580, kGainControl, std::size(kGainControl)},
    {22581, kContrast, std::size(kContrast)},
    {22582, kSaturation, std::size(kSaturation)},
    {22583, kSharpness, std::size(kSharpness)},
    {22585, kSubjectDistanceRange, std::size(kSubjectDistanceRange)},
    {22588, kGPSLatitudeRef, std::size(kGPSLatitudeRef)},
    {22590, kGPSLongitudeRef, std::size(kGPSLongitudeRef)},
    {22592, kGPSAltitudeRef, std::size(kGPSAltitudeRef)},
    {22596, kGPSStatus, std::size(kGPSStatus)},
    {22597, kGPSMeasureMode, std::size(kGPSMeasureMode)},
    {22599, kGPSSpeedRef, std::size(kGPSSpeedRef)},
    {22601, kGPSTrackRef, std::size(kGPSTrackRef)},
    {22603, kGPSImgDirectionRef, std::size(kGPSImgDirectionRef)},
    {22606, kGPSDestLatitudeRef, std::size(kGPSDestLatitudeRef)},
    {22608, kGPSDestLongitudeRef, std::size(kGPSDestLongitudeRef)},
    {22610, kGPSDestBearingRef, std::size(kGPSDestBearingRef)},
    {22612, kGPSDestDistanceRef, std::size(kGPSDestDistanceRef)},
};

HINSTANCE ExifListStrings()
{
    static HINSTANCE instance = RegisterStringTable("Lumvex7", kStrings);
    return instance;
}

} // namespace

const ExifList* ExifLists(std::size_t& count)
{
    count = std::size(kLists);
    return kLists;
}

std::string ExifListText(UINT id)
{
    const char* text = FindResourceString(ExifListStrings(), id);
    return text ? text : "";
}

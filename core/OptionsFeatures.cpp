#include "core/OptionsFeatures.h"

#include <cstdio>

namespace {

using options::DwordValue;
using options::TextValue;

std::string NumberedFeatureValue(const char* format, int index)
{
    char name[64];
    std::snprintf(name, sizeof name, format, index);
    return name;
}

// ---- Acquire ----------------------------------------------------------------------------

using Acquire = CAcquireOptions;

const DwordValue<Acquire, int> kAcquireValues[] = {
    {"AcquireShowWelcome", &Acquire::showWelcome, 1},
    {"AcquireDeviceType", &Acquire::deviceType, 0},
    {"AcquireMSDDrive", &Acquire::msdDrive, -1},
    {"AcquireThumbSizeWidth", &Acquire::thumbSizeWidth, 80},
    {"AcquireThumbSizeHeight", &Acquire::thumbSizeHeight, 60},
    {"AcquireRenameFiles", &Acquire::renameFiles, 0},
    {"AcquireAutoRotate", &Acquire::autoRotate, 1},
    {"AcquireDeleteFiles", &Acquire::deleteFiles, 0},
    {"AcquireImageEncodeFormatID", &Acquire::imageEncodeFormatID, 0},
    {"AcquireBrowseImages", &Acquire::browseImages, 1},
};

const TextValue<Acquire> kAcquireTexts[] = {
    {"AcquireWIADeviceID", &Acquire::wiaDeviceID},
    {"AcquireTWAINSource", &Acquire::twainSource},
    {"AcquireDCName", &Acquire::dcName},
    {"AcquireNameTemplate", &Acquire::nameTemplate},
};

}  // namespace

CAcquireOptions::CAcquireOptions(const char* keyPath) : COptionsTemplate(HKEY_CURRENT_USER, keyPath)
{
    Load();
}

CAcquireOptions::~CAcquireOptions()
{
    Save();
}

void CAcquireOptions::ReadValues()
{
    RegKey key;
    key.Open(root_, keyPath_.c_str());
    options::LoadDwords(key, *this, kAcquireValues);
    options::LoadTexts(key, *this, kAcquireTexts);
}

void CAcquireOptions::WriteValues()
{
    RegKey key;
    key.Open(root_, keyPath_.c_str());
    options::SaveDwords(key, *this, kAcquireValues);
    options::SaveTexts(key, *this, kAcquireTexts);
}

// ---- Folder scanner ---------------------------------------------------------------------

namespace {

void DeleteScannerFolder(CScannerOptions::ScannerFolder* folder)
{
    shell::FreeItemIdList(folder->idList);
    delete folder;
}

using Scanner = CScannerOptions;

const DwordValue<Scanner, int> kScannerValues[] = {
    {"scanner-scanmypics", &Scanner::scanMyPics, 1},
    {"scanner-buildthumb", &Scanner::buildThumb, 1},
    {"scanner-includearchives", &Scanner::includeArchives, 0},
    {"scanner-imagesonly", &Scanner::imagesOnly, 1},
};

}  // namespace

CScannerOptions::CScannerOptions(const char* keyPath)
    : COptionsTemplate(HKEY_CURRENT_USER, keyPath), folders_(Table<ScannerFolder>::kDefaultCapacity, &DeleteScannerFolder)
{
    folders_.SetOwnsItems(true);
    Load();
}

CScannerOptions::~CScannerOptions()
{
    Save();
}

void CScannerOptions::ReadValues()
{
    RegKey key;
    key.Open(root_, keyPath_.c_str());
    folders_.RemoveAll();
    // The folders run from index 0 up to the first index without a list. A list that is
    // not well-formed names no folder: it is passed over, and the next Save drops it.
    for (int n = 0;; ++n) {
        DWORD size = 0;
        BYTE* stored = key.ReadValueAlloc(NumberedFeatureValue("scanner-pidl-%d", n).c_str(), &size);
        bool present = stored && size > 0;
        LPITEMIDLIST list = present ? shell::ItemIdListFromBytes(stored, size) : nullptr;
        delete[] stored;
        if (!present)
            break;
        if (!list)
            continue;
        auto* folder = new ScannerFolder;
        folder->idList = list;
        folder->includeSubfolders =
            static_cast<int>(key.ReadDword(NumberedFeatureValue("scanner-subfolders-%d", n).c_str(), 1));
        folder->rescan = static_cast<int>(key.ReadDword(NumberedFeatureValue("scanner-rescan-%d", n).c_str(), 0));
        folders_.Add(folder);
    }
    options::LoadDwords(key, *this, kScannerValues);
}

void CScannerOptions::WriteValues()
{
    RegKey key;
    key.Open(root_, keyPath_.c_str());
    for (int n = 0;; ++n) {
        LONG status = key.DeleteValue(NumberedFeatureValue("scanner-pidl-%d", n).c_str());
        key.DeleteValue(NumberedFeatureValue("scanner-subfolders-%d", n).c_str());
        key.DeleteValue(NumberedFeatureValue("scanner-rescan-%d", n).c_str());
        if (status != ERROR_SUCCESS)
            break;
    }
    for (int n = 0; n < folders_.GetCount(); ++n) {
        const ScannerFolder* folder = folders_[n];
        key.WriteBinary(NumberedFeatureValue("scanner-pidl-%d", n).c_str(), folder->idList,
                        static_cast<DWORD>(shell::ItemIdListBytes(folder->idList)));
        key.WriteDword(NumberedFeatureValue("scanner-subfolders-%d", n).c_str(),
                       static_cast<DWORD>(folder->includeSubfolders));
        key.WriteDword(NumberedFeatureValue("scanner-rescan-%d", n).c_str(), static_cast<DWORD>(folder->rescan));
    }
    options::SaveDwords(key, *this, kScannerValues);
}

void CScannerOptions::AddFolder(LPCITEMIDLIST idList, int includeSubfolders, int rescan)
{
    if (!idList)
        return;
    auto* folder = new ScannerFolder;
    folder->idList = shell::CopyItemIdList(idList);
    folder->includeSubfolders = includeSubfolders;
    folder->rescan = rescan;
    folders_.Add(folder);
}

void CScannerOptions::RemoveAllFolders()
{
    folders_.RemoveAll();
}

// ---- Comparator -------------------------------------------------------------------------

namespace {

using Compare = CCompareOptions;

const DwordValue<Compare, int> kCompareValues[] = {
    {"CompareUEWarning", &Compare::ueWarning, 0},
    {"CompareOEWarning", &Compare::oeWarning, 0},
    {"CompareUEThreshold", &Compare::ueThreshold, 5},
    {"CompareOEThreshold", &Compare::oeThreshold, 250},
    {"CompareHistogram", &Compare::histogram, 0},
    {"CompareHistRed", &Compare::histRed, 0},
    {"CompareHistGreen", &Compare::histGreen, 0},
    {"CompareHistBlue", &Compare::histBlue, 0},
    {"CompareHistGrey", &Compare::histGrey, 1},
    {"CompareText", &Compare::text, 0},
    {"CompareZoomMode", &Compare::zoomMode, 3},
    {"CompareZoomLock", &Compare::zoomLock, 1},
    {"ComparePanLock", &Compare::panLock, 0},
    {"CompareMaximized", &Compare::maximized, 1},
    {"ImageShowFileName", &Compare::imageShowFileName, 1},
    {"ImageShowFileSize", &Compare::imageShowFileSize, 1},
    {"ImageShowDims", &Compare::imageShowDims, 1},
    {"ImageShowType", &Compare::imageShowType, 1},
    {"ImageShowDate", &Compare::imageShowDate, 1},
    {"ImageFieldNames", &Compare::imageFieldNames, 1},
    {"ImageShowMetaData", &Compare::imageShowMetaData, 1},
    {"ThumbShowFileName", &Compare::thumbShowFileName, 1},
    {"ThumbShowFileSize", &Compare::thumbShowFileSize, 0},
    {"ThumbShowDims", &Compare::thumbShowDims, 0},
    {"ThumbShowType", &Compare::thumbShowType, 0},
    {"ThumbShowDate", &Compare::thumbShowDate, 0},
    {"ThumbFieldNames", &Compare::thumbFieldNames, 0},
    {"ThumbShowMetaData", &Compare::thumbShowMetaData, 1},
    {"IC_WindowLeft", &Compare::windowLeft, 0},
    {"IC_WindowTop", &Compare::windowTop, 0},
    {"IC_WindowRight", &Compare::windowRight, 0},
    {"IC_WindowBottom", &Compare::windowBottom, 0},
};

// A stored text wins even when it is empty.
const TextValue<Compare> kCompareTexts[] = {
    {"ImageMetaDataFields", &Compare::imageMetaDataFields, CCompareOptions::kDefaultMetaDataFields},
    {"ThumbMetaDataFields", &Compare::thumbMetaDataFields, CCompareOptions::kDefaultMetaDataFields},
};

}  // namespace

CCompareOptions::CCompareOptions(const char* keyPath) : COptionsTemplate(HKEY_CURRENT_USER, keyPath)
{
    Load();
}

CCompareOptions::~CCompareOptions()
{
    Save();
}

void CCompareOptions::ReadValues()
{
    RegKey key;
    key.Open(root_, keyPath_.c_str());
    options::LoadDwords(key, *this, kCompareValues);
    options::LoadTexts(key, *this, kCompareTexts);
}

void CCompareOptions::WriteValues()
{
    RegKey key;
    key.Open(root_, keyPath_.c_str());
    options::SaveDwords(key, *this, kCompareValues);
    options::SaveTexts(key, *this, kCompareTexts);
}

void CCompareOptions::SetWindowRect(int left, int top, int right, int bottom)
{
    windowLeft = left;
    windowTop = top;
    windowRight = right;
    windowBottom = bottom;
}

void CCompareOptions::GetWindowRect(int* rectangle) const
{
    rectangle[0] = windowLeft;
    rectangle[1] = windowTop;
    rectangle[2] = windowRight;
    rectangle[3] = windowBottom;
}

// ---- Colour management ------------------------------------------------------------------

namespace {

using ColorMgt = CColorMgtOptions;

const DwordValue<ColorMgt, int> kColorMgtValues[] = {
    {"ColorMgt-Enabled", &ColorMgt::enabled, 0, 0},
    {"ColorMgt-EnabledViewer", &ColorMgt::enabledViewer, 1, 0},
    {"ColorMgt-EnabledPreview", &ColorMgt::enabledPreview, 0, 0},
    {"ColorMgt-EnabledEditor", &ColorMgt::enabledEditor, 1, 0},
    {"ColorMgt-Proof", &ColorMgt::proof, 0, 0},
    {"ColorMgt-UseEmbedded", &ColorMgt::useEmbedded, 0, 0},
    {"ColorMgt-BasicIntent", &ColorMgt::basicIntent, 0, 0},
    {"ColorMgt-ProofIntent", &ColorMgt::proofIntent, 1, 1},
};

const TextValue<ColorMgt> kColorMgtTexts[] = {
    {"ColorMgt-InputProfile", &ColorMgt::inputProfile, "", ""},
    {"ColorMgt-MonitorProfile", &ColorMgt::monitorProfile, "", ""},
    {"ColorMgt-PrinterProfile", &ColorMgt::printerProfile, "", ""},
    {"ColorMgt-ProofProfile", &ColorMgt::proofProfile, "", ""},
};

}  // namespace

CColorMgtOptions::CColorMgtOptions(const char* keyPath) : COptionsTemplate(HKEY_CURRENT_USER, keyPath)
{
    Load();
}

CColorMgtOptions::~CColorMgtOptions()
{
    Save();
}

void CColorMgtOptions::ReadValues()
{
    RegKey key;
    key.Open(root_, keyPath_.c_str());
    options::LoadDwords(key, *this, kColorMgtValues);
    options::LoadTexts(key, *this, kColorMgtTexts);
}

void CColorMgtOptions::WriteValues()
{
    RegKey key;
    key.Open(root_, keyPath_.c_str());
    options::SaveDwords(key, *this, kColorMgtValues);
    options::SaveTexts(key, *this, kColorMgtTexts);
}

void CColorMgtOptions::SetDefaults()
{
    options::ResetDwords(*this, kColorMgtValues);
    options::ResetTexts(*this, kColorMgtTexts);
    Save();
}

// ---- Search -----------------------------------------------------------------------------

namespace {

using Search = CSearchOptions;

const DwordValue<Search, int> kSearchValues[] = {
    {"SearchQuickFlags", &Search::quickFlags, 93},
    {"SearchBasicFlags", &Search::basicFlags, 3},
    {"SearchPaneFlags", &Search::paneFlags, 7},
    {"SearchType", &Search::type, 0},
    {"SearchUseBrowserSettings", &Search::useBrowserSettings, 1},
    {"SearchFastDBSearch", &Search::fastDBSearch, 1},
};

}  // namespace

CSearchOptions::CSearchOptions(const char* keyPath) : COptionsTemplate(HKEY_CURRENT_USER, keyPath)
{
    Load();
}

CSearchOptions::~CSearchOptions()
{
    Save();
}

void CSearchOptions::ReadValues()
{
    RegKey key;
    key.Open(root_, keyPath_.c_str());
    options::LoadDwords(key, *this, kSearchValues);
}

void CSearchOptions::WriteValues()
{
    RegKey key;
    key.Open(root_, keyPath_.c_str());
    options::SaveDwords(key, *this, kSearchValues);
}

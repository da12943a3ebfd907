#include "creators/pdf/PDFOptions.h"

#include "core/Options.h"
#include "core/RegKey.h"

#include <memory>

PDFOptions::PDFOptions() : keyPath_(kOptionsKeyPath)
{
    Load();
}

PDFOptions::~PDFOptions()
{
    Save();
}

void PDFOptions::Load()
{
    RegKey key;
    key.Open(root_, keyPath_.c_str());
    const DWORD transitions = key.ReadDword("PDFTransTime", 0);
    if (transitions == 0)
        return;
    transitionTime = static_cast<int>(transitions);
    delay = static_cast<int>(key.ReadDword("PDFDelay", 0));
    repeat = key.ReadDword("PDFRepeat", 0) != 0;
    manual = key.ReadDword("PDFManual", 0) != 0;
    fullScreen = key.ReadDword("PDFFullscreen", 0) != 0;
    direction = static_cast<int>(key.ReadDword("PDFDirection", 0));
    backgroundColor = key.ReadDword("PDFBGColor", 0);
    std::unique_ptr<char[]> path(key.ReadString("PDFDirPath"));
    folderPath = path ? path.get() : "";
}

void PDFOptions::Save()
{
    RegKey key;
    key.Open(root_, keyPath_.c_str());
    key.WriteDword("PDFTransTime", static_cast<DWORD>(transitionTime));
    key.WriteDword("PDFDelay", static_cast<DWORD>(delay));
    key.WriteDword("PDFRepeat", repeat ? 1 : 0);
    key.WriteDword("PDFManual", manual ? 1 : 0);
    key.WriteDword("PDFDirection", static_cast<DWORD>(direction));
    key.WriteDword("PDFBGColor", backgroundColor);
    key.WriteDword("PDFFullscreen", fullScreen ? 1 : 0);
    key.WriteString("PDFDirPath", folderPath.c_str());
}

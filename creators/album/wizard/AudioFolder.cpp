#include "creators/album/wizard/AudioFolder.h"

std::string& LastAudioFolder()
{
    static std::string folder;
    return folder;
}

#include "creators/album/AlbumBuild.h"

void CorvantineMaxImageSize(int code, int* width, int* height)
{
    static const int sizes[][2] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200}};
    int w = 0, h = 0;
    if (code >= 0 && code < 5) {
        w = sizes[code][0];
        h = sizes[code][1];
    }
    if (width) *width = w;
    if (height) *height = h;
}

CCorvantineBuild::CCorvantineBuild(CCorvantineProject& project, CDataManagerContext* context, int outputKind,
                                   std::string outputPath, ICorvantineBuildHost* host)
    : project_(project), context_(context), outputKind_(outputKind), outputPath_(std::move(outputPath)), host_(host)
{
}

CCorvantineBuild::~CCorvantineBuild() = default;

int CCorvantineBuild::RunBuild() { return 0; }
int CCorvantineBuild::BuildSlideShowProgram() { return 0; }
int CCorvantineBuild::BuildFlashMovie() { return 0; }
void CCorvantineBuild::PrepareFlashPicture(FlashPicture*, Image*, int, FlashSlideShow&) {}
int CCorvantineBuild::CountSlides() { return 0; }
std::uint64_t CCorvantineBuild::EstimateOutputSize() { return 0; }
std::uint64_t CCorvantineBuild::EstimateAudioSize() { return 0; }
bool CCorvantineBuild::ComputeDisplayTime(std::int32_t*, std::int32_t*) { return false; }

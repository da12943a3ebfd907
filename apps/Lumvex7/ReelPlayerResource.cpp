// The slide-show player carried whole as the program's binary resource 3341 (RT_RCDATA): its
// bytes are assembled into the program by the build (ReelPlayerBlob.S).

#include "apps/Lumvex7/ReelPlayerResource.h"

#include "platform/resources/Resources.h"

extern "C" {
extern const unsigned char lumvex_reelplayer_start[];
extern const unsigned char lumvex_reelplayer_end[];
}

void RegisterReelPlayerResource()
{
    static const BinaryResource player{"#10", kReelPlayerResourceId, lumvex_reelplayer_start,
                                       static_cast<std::size_t>(lumvex_reelplayer_end - lumvex_reelplayer_start)};
    RegisterBinaryResources("Lumvex7", &player, 1);
}

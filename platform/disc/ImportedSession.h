#pragma once
// The file tree of an earlier session as libisofs imported it, kept with the disc tree that was
// filled from it: a new session written from that tree refers to the carried-over files' data
// where it lies. Internal to platform/disc.

#define LIBISOFS_WITHOUT_LIBBURN yes
#include <libisofs/libisofs.h>

namespace disc {

struct ImportedSession {
    IsoImage* image = nullptr;
    ImportedSession() = default;
    ImportedSession(const ImportedSession&) = delete;
    ImportedSession& operator=(const ImportedSession&) = delete;
    ~ImportedSession()
    {
        if (image)
            iso_image_unref(image);
    }
};

bool StartLibisofs();

} // namespace disc

#pragma once
// The answers ID_LayoutDoc gives the print-layout engine while it draws a project's pages, and
// the turning and cutting of a tool's picture as its signature asks.
//
// Used on the user-interface thread only, as the engine is.

#include "plugins/interface/LumvexPlugIn.h"
#include "printlayout/engine/Frame.h"
#include "printlayout/engine/PlugIn.h"

#include <QImage>

#include <cstdint>
#include <string>

class PlugInManager;

// Query codes the plug-in answers beside the engine's own notices.
enum ProjectQueryCode : int {
    PROJECT_QUERY_TEXT = 9,
    PROJECT_QUERY_FLAG = 10,
    PROJECT_QUERY_PICTURE = QUERY_CACHED_IMAGE,
    PROJECT_QUERY_PICTURE_PAIR = QUERY_CACHED_FRAMES,
};

// The kinds of picture a signature names.
enum PictureKind : int { PICTURE_RASTER = 1, PICTURE_METAFILE = 3 };

// The record of PROJECT_QUERY_TEXT: a code letter and the text the engine would use for it.
struct ProjectTextQuery {
    char letter = 0;
    std::string* text = nullptr;
};

// The picture codes take the engine's records (CachedImageQuery, CachedFramesQuery), as the
// image tools ask them while they draw. A Windows metafile is drawn (ProjectMetafile.h) at the
// signature's size: into out3 of CachedFramesQuery, and as the picture of CachedImageQuery.

struct PictureSignature;

class CProjectQuery : public CQuery {
public:
    // 1 when the code was answered: the picture codes always (also without a record or a
    // picture), PROJECT_QUERY_TEXT only for the letters "n" and "p" (their text becomes empty),
    // PROJECT_QUERY_FLAG always (its int32 becomes 0); 0 for the rest.
    int Query(int code, void* data) override;
};

// The plug-in's own plug-in manager, which decodes the tools' pictures: started once, from the
// host's init record, with the image decoders only. Tests set a manager of their own (the
// plug-in never owns it); null stops the decoding.
void StartProjectPlugIns(const PlugInInitRecord* init);
void SetProjectPlugIns(PlugInManager* manager);

// The picture of a signature, decoded to fit its size through the plug-in manager, then turned
// and cut; a null image when it cannot be had.
QImage ProjectPicture(PictureSignature& signature);

// How a tool shows its picture: a turn in degrees, then a cut given as fractions of the turned
// picture, which applies only to a picture that stands alone (index -1).
struct PictureSignature {
    std::string file;
    int width = 0;  // the size the picture is decoded to fit
    int height = 0;
    int page = 0;
    int kind = PICTURE_RASTER;
    int rotate = 0;
    bool hasCrop = false;
    double cropLeft = 0, cropTop = 0, cropWidth = 1, cropHeight = 1;
    int index = -1;
    // Set to the picture's size after each step that changed it.
    int actualWidth = 0;
    int actualHeight = 0;
};

// What the engine's signature asks for: its file's page at the size it was given with, turned
// and cut as the image editor left it.
PictureSignature ProjectSignature(const CImageSignature& signature);

// The signature's metafile drawn at its size, then turned and cut; a null image when it cannot be.
QImage ProjectMetafileDrawing(PictureSignature& signature);

// The picture turned, then cut, as the signature says; a null image when a step fails.
QImage TransformProjectPicture(const QImage& picture, PictureSignature& signature);

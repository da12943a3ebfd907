#pragma once
// The answers ID_LayoutDoc gives the print-layout engine while it draws a project's pages, and
// the turning and cutting of a tool's picture as its signature asks.
//
// Used on the user-interface thread only, as the engine is.

#include "printlayout/engine/PlugIn.h"

#include <QImage>

#include <cstdint>
#include <string>

// Query codes the plug-in answers beside the engine's own notices.
enum ProjectQueryCode : int {
    PROJECT_QUERY_TEXT = 9,
    PROJECT_QUERY_FLAG = 10,
};

// The record of PROJECT_QUERY_TEXT: a code letter and the text the engine would use for it.
struct ProjectTextQuery {
    char letter = 0;
    std::string* text = nullptr;
};

class CProjectQuery : public CQuery {
public:
    // 1 when the code was answered: PROJECT_QUERY_TEXT only for the letters "n" and "p" (their
    // text becomes empty), PROJECT_QUERY_FLAG always (its int32 becomes 0); 0 for the rest.
    int Query(int code, void* data) override;
};

// How a tool shows its picture: a turn in degrees, then a cut given as fractions of the turned
// picture, which applies only to a picture that stands alone (index -1).
struct PictureSignature {
    int rotate = 0;
    bool hasCrop = false;
    double cropLeft = 0, cropTop = 0, cropWidth = 1, cropHeight = 1;
    int index = -1;
    // Set to the picture's size after each step that changed it.
    int actualWidth = 0;
    int actualHeight = 0;
};

// The picture turned, then cut, as the signature says; a null image when a step fails.
QImage TransformProjectPicture(const QImage& picture, PictureSignature& signature);

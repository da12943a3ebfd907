#pragma once
// A module's pictures by resource id, beside its string table: icon groups (one icon at
// several fixed sizes) and bitmaps. A group is either bundled pictures or an icon of the
// desktop's theme by name, whose bundled pictures stand in where the theme lacks it. And the
// system's own icons by their ids.
//
// Threads: registration and look-up are safe from any thread; QIcon and the theme belong to
// the user-interface thread.

#include "platform/base/Types.h"
#include "platform/resources/Resources.h"

#include <QColor>
#include <QIcon>
#include <QImage>

#include <functional>
#include <vector>

class QPainter;

// The system's icons, as the message boxes show them.
enum : UINT {
    IDI_APPLICATION = 32512,
    IDI_HAND = 32513,
    IDI_QUESTION = 32514,
    IDI_EXCLAMATION = 32515,
    IDI_ASTERISK = 32516,
};

// Registers (or replaces) an icon group: the pictures in the order the group lists them, and
// the theme's icon name ("dialog-information"), or null for bundled pictures only.
void RegisterIconGroup(HINSTANCE instance, UINT id, std::vector<QImage> images, const char* themeName = nullptr);
// The group's pictures in order: the theme's at the bundled pictures' sizes when the theme
// has the icon, else the bundled ones. Empty when the module has no such group.
std::vector<QImage> IconGroupImages(HINSTANCE instance, UINT id);
// The group's picture of that size: one of exactly that size, else the nearest scaled to it.
// Null when the module has no such group.
QImage LoadIconImage(HINSTANCE instance, UINT id, int width, int height);

void RegisterBitmap(HINSTANCE instance, UINT id, QImage bitmap);
// Null when the module has no such bitmap.
QImage LoadBitmapResource(HINSTANCE instance, UINT id);

// IDI_APPLICATION ... IDI_ASTERISK as the desktop's style draws them; null for another id.
QIcon LoadSystemIcon(UINT id);

// A wizard's two pictures for a module that draws its own: the 49 x 49 header picture on white,
// and the exterior pages' 164 x 314 band shaded from top to bottom. draw paints the module's
// motif over each, antialiased; on the band the pen is white and two pixels wide.
QImage DrawWizardHeader(const std::function<void(QPainter&)>& draw);
QImage DrawWizardWatermark(QColor top, QColor bottom, const std::function<void(QPainter&)>& draw);

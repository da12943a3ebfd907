#pragma once
// The slide show's texts, which belong to the program's string table, and the play bar's icons.

#include "platform/resources/Resources.h"

#include <QImage>

// The program's module with the slide show's strings added. Any thread.
HINSTANCE SlideShowInstance();
// A string of the slide show; "" when missing.
const char* SlideShowString(UINT id);

// The play bar's button images, 24 x 24 with alpha, by the button's command: the desktop
// theme's icon, else a drawn one of the program's own. Null for another command.
// User-interface thread.
QImage PlayBarIcon(UINT command);

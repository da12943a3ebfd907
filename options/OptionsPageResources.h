#pragma once
// The templates of the Options dialog's pages.

#include "platform/base/Types.h"
#include "platform/resources/Resources.h"

void RegisterOptionsPageTemplates(HINSTANCE instance);

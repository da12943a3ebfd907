#pragma once
// The module side of ID_LayoutDoc: its records, the engine's libraries it loads, and the
// opening of a project by its name.

#include "plugins/decoders/skeleton/DecoderModule.h"

// IDP_Init: loads the engine's page and tool libraries (answering the engine through the
// plug-in's query object), then runs the host's handshake; -1 when either fails.
int32_t InitLayoutDocModule(const PlugInInitRecord* init);

// True when the last extension of the name, in any case, is ".PLP".
bool IsProjectFileName(const char* name);

// IDP_OpenImage: -6 for a name that is not a project's or an object that cannot be made, the
// image information's failure (-1) when the project cannot be read, else 0 with the handle.
int32_t OpenLayoutDoc(const IdpOpenRecord* source, LvxImageHandle* image);

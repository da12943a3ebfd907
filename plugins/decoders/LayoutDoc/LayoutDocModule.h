#pragma once
// The module side of ID_LayoutDoc: its records, the engine's libraries it loads, and the
// opening of a project by its name.

#include "plugins/decoders/skeleton/DecoderModule.h"

#include <functional>

class CProjectQuery;

// The host the module's own pages answer to. The engine's libraries may be loaded in a program
// that has pages of its own (the print-layout programs): those keep the program as their host.
CProjectQuery& Query();

// Runs the call on the thread of the program's widgets and answers its result: the engine's
// pages are widgets, while hosts decode on threads of their own. The calling thread waits; a
// host's user-interface thread never waits for a decode without a time limit.
int32_t OnWidgetThread(const std::function<int32_t()>& call);

// IDP_Init: -1 in a program without widgets (the engine cannot draw there); loads the engine's page and tool libraries (answering the engine through the
// plug-in's query object), then runs the host's handshake; -1 when either fails.
int32_t InitLayoutDocModule(const PlugInInitRecord* init);

// True when the last extension of the name, in any case, is ".PLP".
bool IsProjectFileName(const char* name);

// IDP_OpenImage: -6 for a name that is not a project's or an object that cannot be made, the
// image information's failure (-1) when the project cannot be read, else 0 with the handle.
int32_t OpenLayoutDoc(const IdpOpenRecord* source, LvxImageHandle* image);

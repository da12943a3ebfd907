#pragma once
// The print-layout program's side of a generator: the generator sends it numbered commands
// and reads its answers. The program derives from GeneratorHost; a generator owns nothing of it.
//
// Used on the user-interface thread only.

enum GENERATOR_COMMAND : int {
    // data: CLayoutDoc** set to null; the host writes its document. 0: no document.
    GC_GET_DOCUMENT = 0,
    // data: the contact-sheet wizard's preview CPage*; the host sets the printer's margins.
    GC_APPLY_PRINTER_MARGINS = 3,
    // data: null. 0: Generate stops at once.
    GC_BEGIN_GENERATE = 14,
    // data: int[3] {0, -1, index of the page just appended}.
    GC_PAGE_ADDED = 15,
    // data: null; the answer is Generate's result.
    GC_END_GENERATE = 16,
    // data: the contact sheet's image array; the host appends the chosen pictures. 0: stop.
    GC_GET_IMAGES = 20,
    // data: null; the page warning's choice 2 emptied the document.
    GC_DOCUMENT_EMPTIED = 31,
    // data: int* set to 1; the host writes 0 to stop the layout.
    GC_WARNING_CONTINUE = 32,
    // data: null; after the last page.
    GC_PAGES_DONE = 33,
    // data: the contact sheet's image array; the host appends more pictures.
    GC_ADD_IMAGES = 34,
    // data: null; after GC_PAGES_DONE.
    GC_LAYOUT_DONE = 43,
};

class GeneratorHost {
public:
    virtual ~GeneratorHost() = default;
    virtual int Command(int code, void* data) = 0;
};

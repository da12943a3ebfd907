#pragma once
// Small routines the adjustment and effect pages share: reading a page's command document with
// the two rules for missing values, adding a built-in preset, drawing a seed the way the seed
// buttons do, handing a render's picture back, and running a 24-bit effect on an 8-bit grey
// picture.
//
// Threads: the user-interface thread only (RenderThrough24 and DrawTickSeed: any).

#include "editing/manager/FilterInterfaces.h"
#include "imaging/Dib.h"

#include <functional>
#include <limits>
#include <string>

class CommandDocument;
class FilterSettings;

namespace pagesupport {

// Parses the document that settings carry (nothing without settings).
void Parse(CommandDocument& document, FilterSettings* settings);
// The int parameter, or 0 when it is missing.
int ReadInt(CommandDocument& document, const char* id);
// The int parameter into value; a missing one leaves value as it was.
void ReadIntInto(CommandDocument& document, const char* id, int& value);
void AddPresetDocument(IDefaultConfigListSet* list, const std::string& name, const std::string& document);
void AskForPreview(IFilterCB* host);

// The C generator seeded from the millisecond tick, one draw spread over 0 .. 999.
int DrawTickSeed();

// A number the user typed, as an int: held to low..high before it is converted (beyond int's
// range a number has no int value); not a number counts as 0, within the bounds.
int ClampedInt(double value, int low = std::numeric_limits<int>::min(), int high = std::numeric_limits<int>::max());

// *result = made and TRUE; FALSE (result untouched) for null.
BOOL TakeResult(Dib* made, Dib** result);

// The render of the source, or of its 24-bit copy brought back to 8-bit grey when the source is
// an 8-bit grey picture: the effects that draw in colour work on three bytes a pixel.
Dib* RenderThrough24(const Dib* source, const std::function<Dib*(const Dib*)>& render);

} // namespace pagesupport

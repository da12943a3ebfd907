#pragma once
// The multiple property picker as the tag source of caption templates (the slide show's header
// and footer): the checked properties become placeholders, in the tree's order, written as
// templates write them.
//
// Threads: user-interface thread only.

#include <string>

class CDataManagerContext;
class QWidget;

// Runs the picker modally over the context's metadata fields. After OK *tags holds the
// placeholders of the checked properties joined without separator and the answer is true;
// Cancel, or a context without metadata, answers false and leaves *tags alone.
bool PickMetadataTags(CDataManagerContext* context, QWidget* parent, std::string* tags);

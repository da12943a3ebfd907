#pragma once
// The command states of the browser's panes, worked out from what the focused pane holds (no
// window needed).

#include <string>

class CDirEntry;
class CSelectionProperties;
struct CategoryTreeItem;

// The command-state ids of a focused pane and its selection summary (null: none).
int FolderPaneState(const CSelectionProperties* summary, CDirEntry* selected);
int CategoryPaneState(const CategoryTreeItem& item, const std::string& categoriesHeadText);
int CalendarPaneState(int viewMode, int current);
int ImageBasketState(const CSelectionProperties* summary);
int FileListState(const CSelectionProperties* summary);
int PropertiesPaneState(const CSelectionProperties* summary);

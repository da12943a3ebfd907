#include "photoeditor/frame/EditorResources.h"

#include "photoeditor/Utilities.h"
#include "platform/ui/Commands.h"

namespace {

const StringResource kStrings[] = {
    {IDS_PE_NAVIGATOR, "Navigator"},
    {IDS_PE_IMAGE_BROWSER, "Image Browser"},
    {IDS_PE_PAGE_PANE, "                   "},
    {IDS_PE_PAGE_NUMBER, "Page %d"},
    {IDS_PE_CUSTOMIZE, "Customize..."},
    {IDS_PE_TOOL_OPTIONS, "Tool Options"},
    {IDS_PE_DRAW_TOOLBAR, "Drawing Tools"},
    {IDS_PE_SIZE_PANE, " "},
    {IDS_PE_PROGRESS_PANE, " "},
    {IDS_PE_PROGRAM_TITLE, "%APPTITLE%"},
    {IDS_PE_PICTURE_SIZE, "%dx%dx%db"},
    {IDS_PE_SCANNING_FILTERS, "Looking for plug-in filters..."},
    {IDS_PE_NO_FILTERS, "(No plug-in filters)"},
    {IDS_PE_MAIN_TOOLBAR, "Standard"},
    {IDS_PE_SELECTION_PANE, "                    "},
    {IDS_PE_PIXEL_COLOUR, "R:%d G:%d B:%d"},
    {IDS_PE_SELECTION_ANCHORED, "Selection"},
    {IDS_PE_SELECTION_FLOATING, "Floating selection"},
    {IDS_PE_SAVE_FAILED, "An error occurred while saving. The image has not been saved."},
    {IDS_PE_CANNOT_OPEN_FILE, "Cannot open this file."},
    {IDS_PE_SAVE_BEFORE_CLOSE, "The image has been changed. Save it before closing?"},
    {IDS_PE_SAVE_BEFORE_EXIT, "The image has been changed. Save it before exiting?"},
    {IDS_PE_REVERT_QUESTION, "This discards your changes. Revert to the last saved version?"},
    {IDS_PE_PAGE_COPY_FAILED, "An error occurred while saving this page."},
    {IDS_PE_SAVE_PAGE_QUESTION, "Switching pages discards the changes of this page. Keep the changes of this page?"},
    {IDS_PE_DAMAGED_PICTURE, "The picture may be damaged or invalid."},
    {IDS_PE_SAVE_IMAGE_AS, "Save Image As"},
    {IDS_PE_READ_ONLY_OPENED, "You opened a read-only file. To save your edits you need a new file name."},
    {IDS_PE_NOT_AN_IMAGE, "This file does not seem to be a valid image file."},
    {IDS_PE_UNDO_LOST, "This step could not be restored and has been removed from the history."},
    {IDS_PE_FLOAT_SELECTION, "Float Selection"},
    {IDS_PE_INVERT_SELECTION, "Invert Selection"},
    {IDS_PE_CLEAR_SELECTION, "Clear Selection"},
    {IDS_PE_CHANGE_PALETTE, "Change Palette"},
    {IDS_PE_UNDO_STEPS, "Undo"},
    {IDS_PE_REDO_STEPS, "Redo"},
    {IDS_PE_ONE_STEP, "Action"},
    {IDS_PE_STEPS, "Actions"},
    {IDS_PE_ANCHOR_SELECTION, "Anchor Selection"},
    {IDS_PE_NEGATIVE, "Negative"},
    {IDS_PE_SEPIA, "Sepia"},
    {IDS_PE_EDGE_DETECTION, "Edge Detection"},
    {IDS_PE_CROSS_EMBOSS, "Cross Emboss"},
    {IDS_PE_PENCIL_SKETCH, "Pencil Sketch"},
    {IDS_PE_MULTIPAGE_OPTIONS, "Multi-page options"},
    {IDS_PE_FIT, "Fit"},
    {IDS_PE_ACTUAL_SIZE_TEXT, "100%"},
    {IDS_PE_TIP_ZOOM_SLIDER, "Adjust the zoom"},
    {IDS_PE_TIP_FIT, "Fit the image in the window"},
    {IDS_PE_TIP_ACTUAL_SIZE, "View the image at its actual size"},
    {IDS_PE_SAVE_MULTIPAGE, "Save a multi-page image"},
    {IDS_PE_SAVE_EVERY_PAGE, "Save every page as a separate image"},
    {IDS_PE_SAVE_CURRENT_PAGE, "Save only the current page"},
    {1062, "Create a new picture\nNew"},
    {1065, "Open a picture\nOpen"},
    {1022, "Close the picture\nClose"},
    {1079, "Go back to the saved picture\nRevert"},
    {1081, "Save the picture\nSave"},
    {1082, "Save the picture under another name\nSave As"},
    {1110, "Print the picture\nPrint"},
    {1037, "Quit the program\nExit"},
    {1098, "Undo the last change\nUndo"},
    {1077, "Redo the change undone last\nRedo"},
    {1031, "Cut the selection\nCut"},
    {1027, "Copy the selection\nCopy"},
    {1067, "Paste as a new selection\nPaste"},
    {ID_PE_INVERT_SELECTION, "Select what is not selected and deselect what is\nInvert Selection"},
    {1106, "Zoom in\nZoom In"},
    {1107, "Zoom out\nZoom Out"},
    {1105, "Fit the picture in the window\nBest Fit"},
    {1104, "Show the picture at its size\nActual Size"},
    {1083, "Scroll the picture\nHand"},
    {1084, "Select a rectangle\nRectangle Selection"},
    {1049, "Select a free shape\nLasso"},
    {1070, "Draw free lines\nPencil"},
    {1054, "Draw straight lines\nLine"},
    {1040, "Fill an area\nFill"},
    {1038, "Pick a colour\nEyedropper"},
    {1059, "Move the selection\nMove"},
    {1185, "First page\nFirst Page"},
    {1181, "Previous page\nPrevious Page"},
    {1182, "Next page\nNext Page"},
    {1183, "Last page\nLast Page"},
    {ID_PE_OPTIONS, "Change the program options\nOptions"},
    {ID_PE_PLUGIN_OPTIONS, "Change the plug-in options\nPlug-in Options"},
    {ID_PE_NEW_WINDOW, "Open another window\nNew Window"},
    {ID_PE_TILE_WINDOWS, "Tile all windows\nTile"},
    {ID_PE_TIP_OF_THE_DAY, "Show the tip of the day\nTip of the Day"},
    {ID_PE_VIEW_MAIN_TOOLBAR, "Show or hide the main tool bar\nMain Tool Bar"},
    {ID_PE_VIEW_DRAW_TOOLBAR, "Show or hide the drawing tool bar\nDrawing Tool Bar"},
    {ID_PE_VIEW_PAGE_TOOLBAR, "Show or hide the page tool bar\nPage Tool Bar"},
    {ID_PE_VIEW_IMAGE_BROWSER, "Show or hide the image browser\nImage Browser"},
    {ID_PE_CUSTOMIZE_TOOLBARS, "Customize the tool bars\nCustomize"},
};

const MenuResource kMenu[] = {
    {MF_POPUP, 0, "&File"},
    {0, 1062, "&New...\tCtrl+N"},
    {0, 1065, "&Open...\tCtrl+O"},
    {0, 1022, "&Close"},
    {0, 1079, "&Revert"},
    {MF_SEPARATOR, 0, nullptr},
    {0, 1081, "&Save\tCtrl+S"},
    {0, 1082, "Save &As..."},
    {MF_SEPARATOR, 0, nullptr},
    {0, 1110, "&Print...\tCtrl+P"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_PE_EXIT, "E&xit"},
    {MF_END, 0, nullptr},
    {MF_POPUP, 0, "&Edit"},
    {0, 1098, "&Undo\tCtrl+Z"},
    {0, 1077, "&Redo\tCtrl+Y"},
    {MF_SEPARATOR, 0, nullptr},
    {0, 1031, "Cu&t\tCtrl+X"},
    {0, 1027, "&Copy\tCtrl+C"},
    {0, 1067, "&Paste\tCtrl+V"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_PE_INVERT_SELECTION, "&Invert Selection"},
    {MF_END, 0, nullptr},
    {MF_POPUP, 0, "&View"},
    {0, ID_PE_VIEW_MAIN_TOOLBAR, "&Main Tool Bar"},
    {0, ID_PE_VIEW_DRAW_TOOLBAR, "&Drawing Tool Bar"},
    {0, ID_PE_VIEW_PAGE_TOOLBAR, "&Page Tool Bar"},
    {0, ID_PE_VIEW_IMAGE_BROWSER, "&Image Browser"},
    {0, ID_PE_VIEW_NAVIGATOR, "Na&vigator"},
    {MF_SEPARATOR, 0, nullptr},
    {0, 1106, "Zoom &In"},
    {0, 1107, "Zoom &Out"},
    {0, 1105, "&Best Fit"},
    {0, 1104, "&Actual Size"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_PE_OPTIONS, "O&ptions..."},
    {MF_END, 0, nullptr},
    {MF_POPUP, 0, "F&ilter"},
    {MF_POPUP, 0, "&Plug-in Filters"},
    {0, ID_PE_PLUGIN_FILTER_FIRST, "(Plug-in filters)"},
    {MF_END, 0, nullptr},
    {MF_POPUP, 0, "&About Plug-in Filters"},
    {0, ID_PE_FILTER_ABOUT, "(Plug-in filters)"},
    {MF_END, 0, nullptr},
    {0, ID_PE_PLUGIN_OPTIONS, "Plug-in &Options..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_POPUP, 0, "&Effects"},
    {0, ID_PE_EDGE_DETECTION, "&Edge Detection"},
    {0, ID_PE_SEPIA, "&Sepia"},
    {0, ID_PE_NEGATIVE, "&Negative"},
    {0, ID_PE_CROSS_EMBOSS, "&Cross Emboss"},
    {0, ID_PE_PENCIL_SKETCH, "&Pencil Sketch"},
    {MF_END, 0, nullptr},
    {MF_END, 0, nullptr},
    {MF_POPUP, 0, "&Window"},
    {0, ID_PE_NEW_WINDOW, "&New Window"},
    {0, ID_PE_TILE_WINDOWS, "&Tile"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_PE_WINDOW_FIRST, "(Windows)"},
    {MF_END, 0, nullptr},
    {MF_POPUP, 0, "&Help"},
    {0, ID_PE_TIP_OF_THE_DAY, "&Tip of the Day..."},
    {MF_END, 0, nullptr},
};

// clang-format off
const MenuResource kContextMenu[] = {
    {MF_POPUP, 0, "Picture"},
    {0, 1098, "&Undo"},
    {0, 1077, "&Redo"},
    {MF_SEPARATOR, 0, nullptr},
    {0, 1031, "Cu&t"},
    {0, 1027, "&Copy"},
    {0, 1067, "&Paste"},
    {MF_END, 0, nullptr},
};
// clang-format on

const MenuResource kToolBarMenu[] = {
    {MF_POPUP, 0, "Tool bar"},
    {0, ID_PE_VIEW_MAIN_TOOLBAR, "&Main Tool Bar"},
    {0, ID_PE_VIEW_DRAW_TOOLBAR, "&Drawing Tool Bar"},
    {0, ID_PE_VIEW_PAGE_TOOLBAR, "&Page Tool Bar"},
    {MF_END, 0, nullptr},
};

const ToolBarResource kMainToolBar[] = {
    {1062, "document-new"},   {1065, "document-open"}, {1081, "document-save"}, {ID_SEPARATOR, nullptr},
    {1110, "document-print"}, {ID_SEPARATOR, nullptr}, {1098, "edit-undo"},     {1077, "edit-redo"},
    {ID_SEPARATOR, nullptr},  {1031, "edit-cut"},      {1027, "edit-copy"},     {1067, "edit-paste"},
    {ID_SEPARATOR, nullptr},  {1106, "zoom-in"},       {1107, "zoom-out"},      {1105, "zoom-fit-best"},
    {1104, "zoom-original"},
};

const ToolBarResource kDrawToolBar[] = {
    {1083, "transform-move"}, {1084, "edit-select"},   {1049, "edit-select-lasso"},
    {1059, "transform-move"}, {ID_SEPARATOR, nullptr}, {1070, "draw-freehand"},
    {1054, "draw-line"},      {1040, "fill-color"},    {1038, "color-picker"},
};

const ToolBarResource kPageToolBar[] = {
    {1185, "go-first"},
    {1181, "go-previous"},
    {1182, "go-next"},
    {1183, "go-last"},
};

} // namespace

HINSTANCE EditorFrameResources()
{
    static HINSTANCE instance = [] {
        HINSTANCE module = PhotoEditorInstance();
        RegisterStringTable("QORPhotoEditor3", kStrings);
        RegisterMenu(module, IDR_PE_FRAME, kMenu);
        RegisterMenu(module, IDR_PE_CONTEXT_MENU, kContextMenu);
        RegisterMenu(module, IDR_PE_TOOLBAR_MENU, kToolBarMenu);
        RegisterToolBar(module, IDR_PE_MAIN_TOOLBAR, kMainToolBar);
        RegisterToolBar(module, IDR_PE_DRAW_TOOLBAR, kDrawToolBar);
        RegisterToolBar(module, IDR_PE_PAGE_TOOLBAR, kPageToolBar);
        return module;
    }();
    return instance;
}

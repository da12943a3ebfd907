#pragma once
// The program's own screen saver "Lumvex.scr" (outside this program, beside it in the program
// folder) and the user's choice of screen saver: the value "SCRNSAVE.EXE" of the user key
// "Control Panel\Desktop". Other desktops run no outside savers; the value is what this
// program and its own saver read.

#include "model/DirEntry.h"

#include <string>

// The program folder's "Lumvex.scr".
std::string OwnScreenSaverPath();
// The user's application-data folder's "Qor Systems/quivo.data"; empty when there is none.
std::string QuivoDataPath();

// Writes the path (empty: no screen saver) unchanged as the REG_SZ "SCRNSAVE.EXE", and selects
// it in the user's xscreensaver settings when that file exists.
bool SetSystemScreenSaver(const std::string& path);
// Whether "SCRNSAVE.EXE" names the own screen saver, regardless of case.
bool IsOwnScreenSaverActive();
// What OK does with the set-as-screen-saver box: on, the own saver is set; off, the own saver
// stops being the screen saver while another one stays.
void ApplyScreenSaverChoice(bool useOwn);

// The dialog's starting list: the selection first, then the pictures of "quivo.data" that
// still exist and are not already listed, in stored order.
class CDataManagerContext;
void LoadQuivoPictures(const std::string& file, CDataManagerContext* context, CDirRefTable& list);

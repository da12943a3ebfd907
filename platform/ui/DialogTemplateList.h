#pragma once
// The list of a module's dialog templates before its dialogs are opened: a module gives its
// registering function here, from an initialiser at namespace scope beside its tables, and
// RegisteredDialogs (DialogTemplates.h) runs every function given before it lists the
// templates. The dialogs still register their own templates on use.
//
// Threads: any thread, before main as well.

// Answers true, for the initialiser.
bool ListDialogTemplates(void (*registrar)());

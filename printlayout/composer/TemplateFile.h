#pragma once
// The stored form of a template: the XML declaration, then the page's element tree as the
// engine writes it, with no terminating zero; and the rules a save follows for names and
// existing files.
//
// Any one thread at a time.

#include <string>

class CPage;

// The declaration every template file starts with (text is UTF-8).
std::string TemplateDeclaration();

// The file text of the page; "" without a page or when its tree cannot be built.
std::string TemplateDocumentText(CPage* page);
// The hand-over text: the element tree alone, no declaration.
std::string HandOverPageText(CPage* page);

// name with ".xml" appended unless its last four characters are ".xml" in any letter case.
std::string TemplateNameWithExtension(const std::string& name);
// True when the name holds a character a file name may not: \ / : * ? " < > |
bool HasForbiddenNameCharacter(const std::string& name);

enum class SaveTarget { Missing, Writable, ReadOnly };
// A file that no one may write (no write bit in its mode) is read-only, for root too.
SaveTarget CheckSaveTarget(const std::string& path);

// Writes text to a temporary file beside path and renames it over path only when complete:
// a failed write leaves an existing file as it was and no temporary behind.
bool WriteTemplateFile(const std::string& path, const std::string& text);

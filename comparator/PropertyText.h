#pragma once
// The property texts under the comparator's views. Each shown picture has a plain form (its
// properties separated by tabs), compared token by token with the plain forms of the other
// shown pictures, and a rich form: a small RTF document whose differing tokens are bold. The
// strips show the rich form through RtfToHtml, which reads only what MarkDifferences writes.
//
// Tokens are escaped for RTF when the rich form is built, never in the plain form, so that a
// title or a metadata value holding "\", "{" or "}" shows as typed and cannot start a group or
// a control word of its own.
//
// Threads: any (pure functions).

#include <string>
#include <vector>

// The longest plain form, in bytes (cut at a UTF-8 character boundary).
inline constexpr std::size_t kPropertyTextLimit = 1024;

// The runs between separator characters; runs of separators are skipped, so no token is empty.
std::vector<std::string> TokenizeProperties(const std::string& text, const char* separators);

// "\" "{" "}" escaped, characters beyond ASCII as \uN? (UTF-16 units, signed).
std::string EscapeRtfText(const std::string& text);

// The shell type name without the first "Lumvex " and then the first " Image".
std::string ShortTypeName(std::string typeName);

// The plain form: name, dimensions, type, size and date each followed by a tab, then the
// metadata text, cut to kPropertyTextLimit bytes.
std::string JoinPropertyText(const std::string& name, const std::string& dimensions, const std::string& type,
                             const std::string& size, const std::string& date, const std::string& metadata);

// The RTF body of own: each token escaped, and set between "\b " and " \b0" when it differs
// from the token at the same place of any of the others (flag equal to mark); each piece
// framed by single spaces. Empty when own has no token.
std::string MarkPropertyDifferences(const std::string& own, const std::vector<std::string>& others,
                                    const char* separators, int mark);

// "{\rtf1 " + body + " }".
std::string WrapRtf(const std::string& body);
bool IsRtfText(const std::string& text);

// The HTML of an RTF text of the form above: \b and \b0 switch bold, \\ \{ \} and \uN? give
// their characters, groups and other control words are dropped; everything else is escaped.
std::string RtfToHtml(const std::string& rtf);

#pragma once
// The links of a 5.x catalogue's CATFILE table: which file is filed in which category. The table
// and its index come from the older catalogue's folder and are outside input; the file of a link
// is the key of the table's tag CCATTAGFC, the category the column C1T.
//
// Threads: the caller's engine instance, by one thread at a time.

#include <map>
#include <string>

class CODE4;

// Decimal text of an older catalogue: blanks around it and leading zeros dropped ("0" for zeros).
std::string LegacyNumber(const std::string& text);

// Every live record's link (file number -> category number) added to links. The tag's own
// expression is evaluated for every record, so that no value of the file ever becomes part of an
// expression. False, with the error, when the table cannot be opened, lacks the column or the
// tag, or is damaged.
bool ReadCategoryLinks(CODE4& engine, const std::string& path, std::multimap<std::string, std::string>& links,
                       std::string& error);

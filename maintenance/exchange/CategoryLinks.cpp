#include "maintenance/exchange/CategoryLinks.h"

#include "platform/xbase/XBase.h"

#include <algorithm>
#include <string>

std::string LegacyNumber(const std::string& text)
{
    std::string out = text;
    while (!out.empty() && (out.back() == ' ' || out.back() == '\0'))
        out.pop_back();
    out.erase(0, std::min(out.find_first_not_of(' '), out.size()));
    const std::size_t first = out.find_first_not_of('0');
    return first == std::string::npos ? (out.empty() ? out : "0") : out.substr(first);
}

bool ReadCategoryLinks(CODE4& engine, const std::string& path, std::multimap<std::string, std::string>& links,
                       std::string& error)
{
    const int autoOpen = engine.autoOpen;
    engine.autoOpen = 1;
    DATA4* data = d4open(&engine, path.c_str());
    engine.autoOpen = autoOpen;
    if (!data) {
        error = "cannot open " + path;
        return false;
    }
    FIELD4* category = d4field(data, "C1T");
    TAG4* tag = d4tag(data, "CCATTAGFC");
    EXPR4* key = tag ? expr4parse(data, t4expr(tag)) : nullptr;
    error4set(&engine, 0);
    const bool good = category && key;
    int rc = good ? d4top(data) : r4eof;
    for (; rc == r4success; rc = d4skip(data, 1))
        if (!d4deleted(data))
            links.emplace(LegacyNumber(expr4str(key)), LegacyNumber(std::string(f4ptr(category), f4len(category))));
    if (key)
        expr4free(key);
    d4close(data);
    if (!good || rc < 0)
        error = path + (good ? " is damaged" : " lacks the column C1T or the tag CCATTAGFC");
    return good && rc >= 0;
}

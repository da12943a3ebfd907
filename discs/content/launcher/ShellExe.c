/* The autorun launcher that discs with a slide show or an album carry at their root: it opens
 * the file named by its (quoted) argument with the program registered for it, the way the
 * desktop would on a double click. A relative name is taken from the launcher's own folder
 * (the disc root), whatever folder the autorun host started it in.
 *
 * Built for 32-bit Windows, since that is where the disc's autorun runs it. */
#include <windows.h>
#include <shellapi.h>
#include <string.h>

/* The first argument of the command line, without its quotes. */
static const char *FirstArgument(char *line)
{
    char *p = line;
    char *start;
    /* Skip the program's own name. */
    if (*p == '"') {
        ++p;
        while (*p && *p != '"')
            ++p;
        if (*p)
            ++p;
    } else {
        while (*p && *p != ' ' && *p != '\t')
            ++p;
    }
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p == '"') {
        start = ++p;
        while (*p && *p != '"')
            ++p;
    } else {
        start = p;
        while (*p && *p != ' ' && *p != '\t')
            ++p;
    }
    *p = '\0';
    return start;
}

static void UseOwnFolder(void)
{
    char path[MAX_PATH];
    char *slash;
    DWORD n = GetModuleFileNameA(NULL, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return;
    slash = strrchr(path, '\\');
    if (!slash)
        return;
    *slash = '\0';
    SetCurrentDirectoryA(path);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR unused, int show)
{
    static char line[4096];
    const char *target;
    HINSTANCE result;
    (void)instance;
    (void)previous;
    (void)unused;
    (void)show;
    lstrcpynA(line, GetCommandLineA(), sizeof line);
    target = FirstArgument(line);
    if (!*target)
        return 1;
    UseOwnFolder();
    result = ShellExecuteA(NULL, "open", target, NULL, NULL, SW_SHOWNORMAL);
    return (INT_PTR)result > 32 ? 0 : 2;
}

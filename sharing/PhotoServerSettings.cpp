#include "sharing/PhotoServerSettings.h"

namespace {

// A value outside [low, high] becomes the fallback (unsigned comparisons).
void Keep(DWORD& value, DWORD low, DWORD high, DWORD fallback)
{
    if (value < low || value > high)
        value = fallback;
}

} // namespace

void PhotoServerLogSettings::Clamp()
{
    Keep(maxSizeMB, 0, 1024, 50);
}

void PhotoServerLogSettings::RestoreDefaults()
{
    enable = false;
    useMaxSize = false;
    Clamp();
}

void PhotoServerNetworkSettings::Clamp()
{
    Keep(port, 1, 65534, kDefaultPort);
    Keep(connectionTimeoutSec, 10, 600, 30);
}

void PhotoServerNetworkSettings::RestoreDefaults()
{
    *this = PhotoServerNetworkSettings();
    Clamp();
}

void PhotoServerAdvancedSettings::Clamp()
{
    Keep(dbPoolSize, 0, 10, 0);
    Keep(dbPoolTimeoutSec, 5, 300, 30);
    Keep(threadPoolSize, 0, 20, 0);
    Keep(thumbExpirationMinutes, 0, 525600, 5);
    Keep(receiveBufferSize, 0, 24576, 0);
    Keep(sendBufferSize, 0, 24576, 0);
    Keep(sessionExpirationSeconds, 90, 86400, 300);
    Keep(dnsUpdateSeconds, 60, 3600, 300);
}

void PhotoServerHtmlSettings::Clamp()
{
    ClampConsistency();
    ClampRanges();
}

void PhotoServerHtmlSettings::ClampConsistency()
{
    if (homePageType > 1)
        homePageType = 0;
    if (homePageBackground.empty())
        homePageUseBackground = false;
    if (homePageType == 1 && homePageShareId == 0)
        homePageType = 0;
    if (headerBackground.empty())
        headerUseBackground = false;
    if (pageBackgroundType > 1)
        pageBackgroundType = 0;
    if (pageBackgroundType == 1 && pageBackground.empty())
        pageBackgroundType = 0;
}

void PhotoServerHtmlSettings::ClampRanges()
{
    Keep(pageWidth, 600, 6000, 800);
    Keep(pageHeight, 400, 12000, 600);
    Keep(treeWidth, 100, 600, 300);
    Keep(thumbRows, 1, 100, 4);
    Keep(thumbCols, 1, 100, 4);
    Keep(thumbQuality, 30, 100, 80);
    Keep(imageQuality, 40, 100, 75);
    Keep(imageMaxWidth, 32, 2400, 640);
    Keep(imageMaxHeight, 32, 2400, 480);
}

void PhotoServerHtmlSettings::RestoreDefaults()
{
    // The welcome and header texts and pictures are the user's own and stay.
    PhotoServerHtmlSettings reset;
    reset.homePageText = homePageText;
    reset.homePageBackground = homePageBackground;
    reset.headerText = headerText;
    reset.headerBackground = headerBackground;
    reset.treeWidth = 270;
    reset.autoHeight = true;
    *this = reset;
    Clamp();
}

void PhotoServerSharedRoots::RestoreDefaults()
{
    welcomePage = true;
    emailLink = true;
}

void PhotoServerSettings::Clamp()
{
    log.Clamp();
    network.Clamp();
    advanced.Clamp();
    paths.Clamp();
    html.Clamp();
    ipRestrictions.Clamp();
    sharedRoots.Clamp();
    dns.Clamp();
}

void PhotoServerSettings::RestoreDefaults()
{
    log.RestoreDefaults();
    network.RestoreDefaults();
    advanced.RestoreDefaults();
    paths.RestoreDefaults();
    html.RestoreDefaults();
    ipRestrictions.RestoreDefaults();
    sharedRoots.RestoreDefaults();
    dns.RestoreDefaults();
}

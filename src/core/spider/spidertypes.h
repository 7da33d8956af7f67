#pragma once

#include <QtGlobal>

/// Which links a crawl follows.
enum TLinkScan : int {
    scanAllLinks = 0,
    scanInitialSite = 1,
    scanInitialPath = 2,
};

/// Which links a crawl reports.
enum TLinkReport : int {
    reportAllLinks = 0,
    reportCurrentSiteLinks = 1,
    reportCurrentPathLinks = 2,
};

/// How the crawler connects.
enum TProxyType : int {
    PROXY_DIRECT = 0,
    PROXY_USEPROXY = 1,
    PROXY_DEFAULT = 2,
};

#pragma once
// The only addresses the page view shows, fetches, lets pass its host list
// or hands to the desktop: http and https with a host. Qt Network would
// read files, the program's resources and data addresses as readily as the
// web, and a FIFO or device named in a page could hold the UI thread. An
// invalid address (a port that is no number) still has a scheme and a
// host, but nothing to fetch. The scheme of a parsed address is lower case.
#include <QUrl>

inline bool IsWebUrl(const QUrl &url)
{
    return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) &&
           !url.host().isEmpty();
}

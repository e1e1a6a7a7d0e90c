/*
 * Has CHtmlPageStyle::ReadUrl take the address out of the value, then returns that address
 * unchanged if its lower-cased scheme is in the kept list, otherwise nothing.
 */
#include "controls/page/PageLink.h"

#include "controls/page/CHtmlPageStyle.h"

#include <QUrl>

std::optional<QString> ReadPageLink(QStringView value)
{
    std::optional<QString> address = CHtmlPageStyle::ReadUrl(value);
    if (!address)
        return std::nullopt;
    // Parsed as the view parses a clicked link.
    const QString strScheme = QUrl(*address).scheme().toLower();
    for (const char *pszKept : {"", "http", "https", "velold", "velnew"}) {
        if (strScheme == QLatin1String(pszKept))
            return address;
    }
    return std::nullopt;
}

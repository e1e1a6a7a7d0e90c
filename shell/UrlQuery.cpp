/*
 * Joins by plain concatenation without escaping, so the query must already be encoded.
 */
#include "shell/UrlQuery.h"

std::string AppendUrlQuery(std::string_view address, std::string_view query)
{
    std::string strResult(address);
    if (query.empty())
        return strResult;
    strResult += address.find('?') == std::string_view::npos ? '?' : '&';
    strResult += query;
    return strResult;
}

#pragma once
#include <string>
#include <string_view>

// Joins a query to an address: after '?' when the address has none, after
// '&' otherwise; an empty query leaves the address as it is.
std::string AppendUrlQuery(std::string_view address, std::string_view query);

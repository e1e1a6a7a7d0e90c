/*
 * Copies the text byte by byte, adding a second '<' after each one.
 */
#include "platform/ChatText.h"

#include <algorithm>

namespace platform {

std::string EscapeChatText(std::string_view text)
{
    std::string strOut;
    // Exact final size: "a<b" reserves 3 + 1 = 4 bytes.
    strOut.reserve(text.size() + size_t(std::count(text.begin(), text.end(), '<')));
    for (char ch : text) {
        strOut.push_back(ch);
        if (ch == '<')
            strOut.push_back('<');
    }
    return strOut;
}

}  // namespace platform

#pragma once
// Outside text (a player's name, a room's name) for a line of the chat
// markup, which the shell's chat reader parses (shell/ChatMarkup.h): every
// '<' doubled, which the reader shows as one '<' of text, so the text reads
// as it is and keeps the format of the tag before it. Nothing else needs an
// escape: a '>' outside a tag is text. GBK never uses '<' as the second
// byte of a character, so this works byte by byte.
//
// The rule object, the connection layers and the shell all write chat
// lines, so the escape lives below all of them.
#include <string>
#include <string_view>

namespace platform {

std::string EscapeChatText(std::string_view text);

}  // namespace platform

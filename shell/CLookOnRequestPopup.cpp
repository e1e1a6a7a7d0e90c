/*
 * Supplies the caption, five rectangles and answer message that turn the general requester pop-up
 * into the look-on question.
 */
#include "shell/CLookOnRequestPopup.h"

#include "shell/ShellMessages.h"

CLookOnRequestPopup::CLookOnRequestPopup(IPaneAppHost &host, platform::HWND hOwner, uint32_t dwRequester)
    : CRequesterPopup(host, hOwner, dwRequester, WM_PLAYER_LOOKONPERMIT,
                      Layout {QString::fromUtf8(u8"请求\n看牌"), QRect(8, 8, 40, 32), QRect(52, 8, 32, 32),
                              QRect(88, 8, 70, 32), QRect(30, 52, 40, 20), QRect(90, 52, 40, 20)})
{
}

#pragma once
// The nine lines an auto-played hand writes to the chat, as the program
// writes them (markup, GBK): four seats ready, the hand's number and stake,
// the take-over switched on and off, the winner.
#include "platform/GbkText.h"

#include <string>
#include <vector>

inline std::vector<std::string> HandChatLines(int nHand)
{
    using platform::Gbk;
    std::vector<std::string> lines;
    for (const char *pszName : {"me", "p0", "p1", "p3"})
        lines.push_back("<c=8421504> " + std::string(pszName) + Gbk(u8" 已经开始\r\n"));
    lines.push_back(Gbk(u8"【第") + std::to_string(nHand) + Gbk(u8"局】庄：") + "<c=255>p0 <>\r\n" +
                    Gbk(u8"         番：") + "<c=255>100<> " + Gbk(u8"两\r\n"));
    lines.push_back("<c=255>" + Gbk(u8"[系统]") + "<c=4953725>" + Gbk(u8"游戏已进入系统托管状态，点击鼠标左键解除!\r\n"));
    lines.push_back(Gbk(u8"         胡：") + "<c=255>p0 <>\r\n");
    lines.push_back("<c=255>" + Gbk(u8"[系统]") + "<c=4953725>" + Gbk(u8"系统托管终止!\r\n"));
    return lines;
}

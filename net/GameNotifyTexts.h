#pragma once
// Every text the notification layers show, in one place. UTF-8 here; the
// handlers convert them to GBK and join them with names and numbers, never
// through a format string.
#include <string_view>

namespace GameNotifyText {

inline constexpr std::u8string_view kOk = u8"确定";
inline constexpr std::u8string_view kCancel = u8"取消";
inline constexpr std::u8string_view kViewResults = u8"查看成绩";
inline constexpr std::u8string_view kExit = u8"退出";

// Table limits: the player's name, then the text.
inline constexpr std::u8string_view kSilverShort = u8"的银子不够了，这一桌游戏结束。";
inline constexpr std::u8string_view kScoreShort = u8"的积分不够了，这一桌游戏结束。";
inline constexpr std::u8string_view kScoreOverLimit = u8"的积分超出限制，这一桌游戏结束。";
// "%s的总局数超出限制(%d局)，这一桌游戏结束。"
inline constexpr std::u8string_view kPlayerRoundLimit1 = u8"的总局数超出限制(";
inline constexpr std::u8string_view kPlayerRoundLimit2 = u8"局)，这一桌游戏结束。";
// "这一桌的局数超出限制(%d局)，游戏结束。"
inline constexpr std::u8string_view kTableRoundLimit1 = u8"这一桌的局数超出限制(";
inline constexpr std::u8string_view kTableRoundLimit2 = u8"局)，游戏结束。";

inline constexpr std::u8string_view kOutsideOpenHours = u8"已超出限定时间，不能继续游戏。";
inline constexpr std::u8string_view kOpenPeriodsHeading = u8"下列时间段开放：\r\n\r\n";
// "%d点%02d分 ~ %d点%02d分\r\n"
inline constexpr std::u8string_view kHour = u8"点";
inline constexpr std::u8string_view kMinute = u8"分";

// "%s 已经离开，旁观结束。"
inline constexpr std::u8string_view kWatchedLeft = u8" 已经离开，旁观结束。";
// "%s 已经强行退出，游戏结束。(扣除%d两,%d分)" and "%s 已经离开，游戏结束。"
inline constexpr std::u8string_view kForcedExit1 = u8" 已经强行退出，游戏结束。(扣除";
inline constexpr std::u8string_view kForcedExit2 = u8"两,";
inline constexpr std::u8string_view kForcedExit3 = u8"分)";
inline constexpr std::u8string_view kPlayerLeftGame = u8" 已经离开，游戏结束。";

inline constexpr std::u8string_view kConnectionLost = u8"网络连接中断，请重新登录大厅";

// Exit request and answer lines, colour 0x2C5858.
inline constexpr std::u8string_view kAsksToLeave = u8"请求退出 \r\n";
inline constexpr std::u8string_view kAgreed = u8"答应";
inline constexpr std::u8string_view kRefused = u8"拒绝";
inline constexpr std::u8string_view kLeaveRequestOf = u8"的退出请求 \r\n";

}  // namespace GameNotifyText

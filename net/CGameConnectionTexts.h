#pragma once
// Every text the game-server connection gives its callers, in one place:
// the status texts, the request texts and the connect failure texts the
// application shows. UTF-8 here; callers get GBK through platform::Gbk.
#include <string_view>

namespace GameConnectionText {

// Connect failures, shown by the application's connect step.
inline constexpr std::u8string_view kProxyConnectFailed = u8"无法连接代理服务器【%s】，请检查设置是否正确。";
inline constexpr std::u8string_view kServerConnectFailed = u8"无法连接游戏服务器，请稍后再试。";

// Local request outcomes.
inline constexpr std::u8string_view kTimedOut = u8"请求处理超时。";
inline constexpr std::u8string_view kNotConnected = u8"与服务器连接断开。";
inline constexpr std::u8string_view kSendFailed = u8"请求发送失败。";

// Server statuses.
inline constexpr std::u8string_view kObjectMissing = u8"对象不存在。";
inline constexpr std::u8string_view kObjectExists = u8"对象已存在。";
inline constexpr std::u8string_view kRequestFailed = u8"请求处理失败。";
inline constexpr std::u8string_view kUnsupported = u8"不支持的请求。";
inline constexpr std::u8string_view kAuthFailed = u8"用户认证失败。";
inline constexpr std::u8string_view kGameNotReady = u8"游戏还没有准备好,请稍候再旁观。";
inline constexpr std::u8string_view kNoLookOnSeat = u8"没有空余的旁观位置。";
inline constexpr std::u8string_view kEnterFailed = u8"进入游戏失败，请重新开始。";

// The version check.
inline constexpr std::u8string_view kServerBusy = u8"服务器繁忙，请稍候再试。";
inline constexpr std::u8string_view kClientTooOld = u8"您的游戏程序太旧了,必须下载新的程序才能玩游戏。";
inline constexpr std::u8string_view kServerUpdating = u8"服务正在更新中，请稍候再试。";
inline constexpr std::u8string_view kClientNeedsUpdate = u8"您的游戏程序需要更新。";

// The leave permission's refusals.
inline constexpr std::u8string_view kLeaveRefused =
    u8"生命不息，战斗不止，请继续游戏。\r\n(如果有玩家长时间不活动，请您等待2分钟后再退出)";
inline constexpr std::u8string_view kLeaveMustWait = u8"系统已经为您分配了随机桌位，\r\n\r\n必须再等 %d 秒钟才能离开。";

}  // namespace GameConnectionText

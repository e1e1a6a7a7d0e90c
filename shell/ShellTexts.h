#pragma once
// The texts the application, the frame and its dialogs show, in one place.
// UTF-8 here; the code turns them into GBK with platform::Gbk.
#include <QString>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <string_view>

namespace ShellTexts {

// A text of this table as Qt holds it.
inline QString FromUtf8(std::u8string_view text)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(text.data()), qsizetype(text.size()));
}

inline constexpr std::u8string_view kConnecting = u8"正在连接游戏服务器......";
inline constexpr std::u8string_view kSocketInitFailed = u8"Windows通信端口初始化失败。";
inline constexpr std::u8string_view kRelayFailed = u8"通讯线程创建失败。";
inline constexpr std::u8string_view kNetworkFailed = u8"您的网络出现了异常，请重新登录大厅。";
inline constexpr std::u8string_view kOpening = u8"正在打开%s...";
inline constexpr std::u8string_view kOk = u8"确定";
inline constexpr std::u8string_view kCancel = u8"取消";

// The frame.
inline constexpr std::u8string_view kDisconnectedInGame =
    u8"断线了！请尽快重入房间续玩。\r\n\r\n您的位置【%s_%s】。";
inline constexpr std::u8string_view kDisconnected = u8"与服务器连接断开。";
inline constexpr std::u8string_view kPlayerQuit = u8"%s已经退出,游戏结束。";
inline constexpr std::u8string_view kForcedExitWarning = u8"游戏还没有结束，现在退出要扣你分，还要扣你银子。确定退出吗？";
inline constexpr std::u8string_view kPlayOn =
    u8"生命不息，战斗不止，请继续游戏。\r\n(如果有玩家长时间不活动，请您等待2分钟后再退出)";

// The exit request dialog.
inline constexpr std::u8string_view kExitRequestTitle = u8"请求退出";
inline constexpr std::u8string_view kForceExit = u8"强行退出";
inline constexpr std::u8string_view kGoOn = u8"继续游戏";
inline constexpr std::u8string_view kRequestExitCount = u8"请求退出(%d)";
inline constexpr std::u8string_view kExitRequestNote =
    u8"游戏还没结束，强退操作将扣除大量积分。输入\n理由请求其他玩家同意。（最多30个汉字，最多请求2次）";
inline constexpr std::u8string_view kExitRequestChat = u8" <c=%d>%s请求退出 \r\n";

// The settings dialog.
inline constexpr std::u8string_view kSettingsTitle = u8"设置";
inline constexpr std::u8string_view kSettingsGroup = u8"打牌设置";
inline constexpr std::u8string_view kQuickCatch = u8"快速抓牌（可能会泄漏牌张信息，高手之间打牌慎用）";
inline constexpr std::u8string_view kRejectLookOn = u8"不接受看牌请求";
inline constexpr std::u8string_view kSilence = u8"打牌时保持安静";
inline constexpr std::u8string_view kDialect = u8"方言配音";

}  // namespace ShellTexts

namespace ShellTexts {

// A printf-style text over a GBK format: %s and %d leave the bytes of a
// two-byte character alone.
inline std::string FormatGbk(const char *pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    va_list copy;
    va_copy(copy, args);
    int nLength = std::vsnprintf(nullptr, 0, pszFormat, copy);
    va_end(copy);
    std::string strText;
    if (nLength > 0) {
        strText.resize(size_t(nLength) + 1);
        std::vsnprintf(strText.data(), strText.size(), pszFormat, args);
        strText.resize(size_t(nLength));
    }
    va_end(args);
    return strText;
}

}  // namespace ShellTexts

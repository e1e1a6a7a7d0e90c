/*
 * Turns the pointer's hover and later move into two posted commands, one lending the tip text and
 * one asking to hide it. The text lives in a block from the core's resources, so setting, freeing
 * and posting it all need the core.
 */
#include "mahjong/CMJTipButton.h"

#include "engine/core/GameControl.h"
#include "engine/core/GameCore.h"
#include "engine/resource/ResourceManager.h"

#include <cstring>

void CMJTipButton::Init()
{
    engine::ADVANCEDBUTTON::Init();
    if (engine::GameControl *pControl = GetControl()) {
        // Each event is registered under its own code as the command, which is what the switch in
        // HandleMessage compares.
        for (uint32_t dwCode : {engine::kEventHover, engine::kEventMoveAfterHover})
            pControl->SetEvent(dwCode, static_cast<int32_t>(dwCode), GetControlId(), 0);
    }
}

void CMJTipButton::Uninit()
{
    // Runs before the base teardown because returning the block needs the core.
    FreeTip();
    engine::ADVANCEDBUTTON::Uninit();
}

void CMJTipButton::FreeTip()
{
    if (m_pTip != nullptr && GetCore() != nullptr)
        GetCore()->GetResources().FreeMemRes(m_pTip);
    m_pTip = nullptr;
}

void CMJTipButton::SetTipText(std::string_view gbkText)
{
    FreeTip();
    engine::GameCore *pCore = GetCore();
    if (pCore == nullptr)
        return;
    // Cut at the first NUL, since readers take the block as a C string: a text of ab, NUL, cd is
    // stored as ab in 3 bytes.
    const std::string_view text = gbkText.substr(0, gbkText.find('\0'));
    m_pTip = pCore->GetResources().NewMemRes(static_cast<uint32_t>(text.size()) + 1);
    if (m_pTip == nullptr)
        return;
    std::memcpy(m_pTip, text.data(), text.size());
    static_cast<char *>(m_pTip)[text.size()] = '\0';
}

std::string CMJTipButton::GetTipText() const
{
    return m_pTip != nullptr ? std::string(static_cast<const char *>(m_pTip)) : std::string();
}

uint32_t CMJTipButton::HandleMessage(const engine::EngineMessage &message)
{
    switch (message.dwCommand) {
    case engine::kEventHover:
        PostTip();
        return 1;
    case engine::kEventMoveAfterHover:
        if (GetCore() != nullptr)
            GetCore()->PostMessage(kCmdHideTip, 0);
        return 1;
    default:
        return engine::ADVANCEDBUTTON::HandleMessage(message);
    }
}

void CMJTipButton::PostTip()
{
    if (GetCore() == nullptr || m_pTip == nullptr)
        return;
    // Lent, never freed with the message: the button keeps its text.
    engine::EngineMessage message {kCmdShowTip, reinterpret_cast<uintptr_t>(m_pTip), 0, true};
    GetCore()->PostEngineMessage(message, 0);
}

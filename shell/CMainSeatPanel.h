#pragma once
// This game's seat panel: the voice folder of a seat follows the player's
// gender and the dialect switch ([GAMESET] fangyan of the game's ini). The
// pushes reach it through the notification layer's seat panel hooks.
#include "net/IMainSeatPanel.h"
#include "shell/CSeatPanel.h"

class CMainSeatPanel : public CSeatPanel, public IMainSeatPanel {
public:
    explicit CMainSeatPanel(IRuleHost &host, ISeatPanelHost *pPanelHost = nullptr);

    void AssignVoiceFolders() override;
    void DrawSeat(QPainter &painter, int32_t nSeat) override;

    // A player pressed start: his seat lights up.
    void MarkReady(int32_t nChair) override { HighlightChair(nChair); }
    // Each hand start marks the banker anew.
    void OnHandStart() override { ResetForHand(); }

    void SetDialect(int32_t bDialect);
    int32_t GetDialect() const { return m_bDialect; }
    // Replaces the seat's caption: cut to 31 bytes without splitting a
    // character; an empty text clears the caption.
    void SetSeatText(int32_t nSeat, std::string_view gbkText);

private:
    int32_t m_bDialect = 0;
};

#pragma once
// This game's seat panel: the voice folder of a seat follows the player's
// gender and the dialect switch ([GAMESET] fangyan of the game's ini).
#include "shell/CSeatPanel.h"

class CMainSeatPanel : public CSeatPanel {
public:
    explicit CMainSeatPanel(IRuleHost &host, ISeatPanelHost *pPanelHost = nullptr);

    void AssignVoiceFolders() override;
    void DrawSeat(QPainter &painter, int32_t nSeat) override;

    void SetDialect(int32_t bDialect);
    int32_t GetDialect() const { return m_bDialect; }
    // Replaces the seat's caption: cut to 31 bytes without splitting a
    // character; an empty text clears the caption.
    void SetSeatText(int32_t nSeat, std::string_view gbkText);

private:
    int32_t m_bDialect = 0;
};

/*
 * Keeps each seat's voice folder in step with the player's gender and the dialect switch. The
 * constructor reads the switch and passes it to SetDialect, which fills the folders. They are not
 * recomputed when a gender changes, so AssignVoiceFolders has to be called again after that.
 */
#include "shell/CMainSeatPanel.h"

#include "platform/IniFile.h"
#include "shell/ShellText.h"

#include <cstring>

CMainSeatPanel::CMainSeatPanel(IRuleHost &host, ISeatPanelHost *pPanelHost) : CSeatPanel(host, pPanelHost)
{
    const int nDialect = pPanelHost != nullptr
                             ? platform::GetPrivateProfileInt("GAMESET", "fangyan", 0, pPanelHost->GetGameIniPath())
                             : 0;
    // Any nonzero setting counts as 1.
    SetDialect(nDialect != 0 ? 1 : 0);
}

void CMainSeatPanel::AssignVoiceFolders()
{
    // The directory must already end in a separator, since the name is appended directly.
    const std::string strSoundDir = (GetPanelHost() != nullptr ? GetPanelHost()->GetProgramDir() : std::string()) +
                                    "sound/";
    const char cDialect = m_bDialect != 0 ? '1' : '0';
    for (int32_t nChair = 0; nChair < GetChairCount(); ++nChair) {
        SeatRecord *pSeat = GetSeatRecord(ChairToSeat(nChair));
        if (pSeat == nullptr)
            continue;
        // Gender 0 and 1 have a voice set per dialect; anything else gets
        // the sound folder itself.
        pSeat->strVoiceDir = strSoundDir;
        // Gender comes first, then dialect: gender 1 with dialect 0 gives "sound/10/".
        if (pSeat->nGender == 0 || pSeat->nGender == 1) {
            pSeat->strVoiceDir += static_cast<char>('0' + pSeat->nGender);
            pSeat->strVoiceDir += cDialect;
            pSeat->strVoiceDir += '/';
        }
    }
}

void CMainSeatPanel::DrawSeat(QPainter &painter, int32_t nSeat)
{
    CSeatPanel::DrawSeat(painter, nSeat);
}

void CMainSeatPanel::SetDialect(int32_t bDialect)
{
    m_bDialect = bDialect;
    AssignVoiceFolders();
}

void CMainSeatPanel::SetSeatText(int32_t nSeat, std::string_view gbkText)
{
    SeatRecord *pSeat = GetSeatRecord(nSeat);
    // An unknown seat is ignored, and no redraw is asked for.
    if (pSeat == nullptr)
        return;
    WriteTextField(pSeat->szCaption, gbkText);
    RedrawSeat(nSeat);
}

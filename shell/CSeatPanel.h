#pragma once
// What is shown beside each relative seat of the table: the player's
// caption, whether the seat is highlighted and whether it is the banker's,
// and the folder of the player's voice files. In the classic view the panel
// draws the captions itself; in the engine view it asks the game to show
// them. Seats are relative (3 own, 0 left, 1 top, 2 right); chairs are the
// server's. Works without a panel host (nothing is loaded or shown). UI
// thread only.
#include "mahjong/rules/CSeatLayout.h"
#include "shell/ISeatPanelHost.h"

#include <QFont>
#include <QPixmap>
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

class QPainter;

class CSeatPanel : public CSeatLayout {
public:
    static constexpr int32_t kSeatCount = 4;
    static constexpr size_t kCaptionBytes = 32;
    static constexpr const char *kBankerBitmap = "MJ_ZHUANG";

    struct SeatRecord {
        // Where the classic drawing put the caption and the banker bitmap.
        int32_t nCaptionX = 0;
        int32_t nCaptionY = 0;
        int32_t nBankerX = 0;
        int32_t nBankerY = 0;
        int32_t nUserId = 0;
        int32_t nChair = 0;
        int32_t nGender = 0;
        int32_t bHighlight = 0;
        int32_t bBanker = 0;
        // Ends with '/'; as long as the program's path needs.
        std::string strVoiceDir;
        char szCaption[kCaptionBytes] = {};  // GBK, terminated
        std::string strDrawnCaption;
    };

    CSeatPanel(IRuleHost &host, ISeatPanelHost *pPanelHost);
    ~CSeatPanel() override = default;

    virtual const CGameRule *GetGameRule() const;
    virtual void CreateFonts();
    virtual void DrawAllSeats(QPainter &painter);
    virtual void LoadBankerBitmap();
    virtual void LoadSeats();
    virtual void AssignVoiceFolders();
    virtual void GetCaptionRect(int32_t nSeat, engine::Rect &rect) const;
    virtual void DrawSeat(QPainter &painter, int32_t nSeat);
    virtual void SetAllHighlight(int32_t bFlag);
    virtual void SetAllBanker(int32_t bFlag);
    virtual void SetBanker(int32_t nChair, int32_t bFlag);
    virtual void RedrawSeat(int32_t nSeat);
    virtual void ResetForHand();
    virtual void HighlightChair(int32_t nChair);
    virtual void Refresh();

    // Null outside seats 0-3.
    const SeatRecord *GetSeat(int32_t nSeat) const;
    const QFont &GetNormalFont(int32_t nSeat) const { return m_normalFonts[SeatIndex(nSeat)]; }
    const QFont &GetBoldFont(int32_t nSeat) const { return m_boldFonts[SeatIndex(nSeat)]; }
    // Escapement of a seat's fonts in tenths of a degree.
    static int32_t GetFontEscapement(int32_t nSeat);
    const QPixmap &GetBankerBitmap() const { return m_bankerBitmap; }

    // The voice sets beside the program: sub-folders of its "sound" folder
    // whose names begin with '0' (first list) or '1' (second), by name.
    static std::array<std::vector<std::string>, 2> ListSoundSets(const std::string &strProgramDir);
    // The random voice assignment is seeded with the time unless a test
    // fixes the seed.
    void SetRandomSeed(uint32_t dwSeed) { m_random.seed(dwSeed); }

protected:
    SeatRecord *GetSeatRecord(int32_t nSeat);
    ISeatPanelHost *GetPanelHost() const { return m_pPanelHost; }
    // The seats in use: seat 1 stays empty at a table of three.
    bool IsSeatInUse(int32_t nSeat) const;
    static size_t SeatIndex(int32_t nSeat);

private:
    void LoadSeat(int32_t nSeat, int32_t nChair);

    ISeatPanelHost *m_pPanelHost = nullptr;
    std::array<SeatRecord, kSeatCount> m_seats;
    QPixmap m_bankerBitmap;
    std::array<QFont, kSeatCount> m_normalFonts;
    std::array<QFont, kSeatCount> m_boldFonts;
    std::mt19937 m_random;
};

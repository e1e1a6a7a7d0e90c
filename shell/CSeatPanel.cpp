/*
 * Keeps one record per seat around the table and draws each player's name beside the seat, with
 * the banker mark and highlight. Seats are screen positions, with 3 for the own player, while
 * chairs are table numbers; callers that hold a chair go through ChairToSeat. LoadSeats must run
 * first to fill names and genders, from which the voice folders are picked. After that, state
 * changes set flags in the records and RedrawSeat asks the host to repaint, which leads back to
 * DrawSeat.
 */
#include "shell/CSeatPanel.h"

#include "mahjong/rules/CGameRule.h"
#include "platform/GbkText.h"
#include "platform/qt/SystemColors.h"
#include "platform/qt/WidgetFonts.h"
#include "shell/ShellDrawing.h"
#include "shell/ShellText.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <filesystem>

namespace {

// Negative heights follow the LOGFONT rule: they give the character height without internal
// leading.
constexpr int32_t kNormalFontHeight = -16;
constexpr int32_t kNormalFontWeight = 400;
constexpr int32_t kBoldFontHeight = -20;
constexpr int32_t kBoldFontWeight = 700;
// The left seat's caption runs downward, the right seat's upward.
constexpr std::array<int32_t, 4> kFontEscapement = {2700, 0, 900, 0};
// The caption box size used when the host has no game rule to ask.
constexpr int32_t kDefaultCaptionLength = 250;
constexpr int32_t kDefaultCaptionThickness = 24;
constexpr int32_t kBankerGap = 6;
// COLORREF holds blue, green, red from the high byte down, so this is yellow, not cyan.
constexpr platform::COLORREF kHighlightColor = 0x00FFFF;
constexpr platform::COLORREF kCaptionColor = 0xFFFFFF;
// Bitmap pixels of this magenta are left out when the banker mark is drawn.
constexpr platform::COLORREF kTransparentKey = 0xFF00FF;

QFont MakeSeatFont(int32_t nHeight, int32_t nWeight)
{
    platform::LogFont logFont = platform::GetDefaultGuiLogFont();
    logFont.lfHeight = nHeight;
    logFont.lfWeight = nWeight;
    return platform::CreateFontIndirect(logFont);
}

}  // namespace

CSeatPanel::CSeatPanel(IRuleHost &host, ISeatPanelHost *pPanelHost)
    : CSeatLayout(host),
      m_pPanelHost(pPanelHost),
      m_random(static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch().count()))
{
    // Fonts need no host data, so they are ready before any seat is loaded.
    CreateFonts();
}

// Never fails: a seat out of range gives 3, the own seat, so the result can index an array without
// a further check.
size_t CSeatPanel::SeatIndex(int32_t nSeat)
{
    return nSeat >= 0 && nSeat < kSeatCount ? static_cast<size_t>(nSeat) : 3;
}

// The angle is in tenths of a degree, so 2700 means 270. DrawSeat does not use it; it turns the
// painter instead.
int32_t CSeatPanel::GetFontEscapement(int32_t nSeat)
{
    return nSeat >= 0 && nSeat < kSeatCount ? kFontEscapement[static_cast<size_t>(nSeat)] : 0;
}

const CSeatPanel::SeatRecord *CSeatPanel::GetSeat(int32_t nSeat) const
{
    return nSeat >= 0 && nSeat < kSeatCount ? &m_seats[static_cast<size_t>(nSeat)] : nullptr;
}

// Null for a seat out of range. Callers that pass on the result of ChairToSeat rely on this to
// ignore a bad chair.
CSeatPanel::SeatRecord *CSeatPanel::GetSeatRecord(int32_t nSeat)
{
    return nSeat >= 0 && nSeat < kSeatCount ? &m_seats[static_cast<size_t>(nSeat)] : nullptr;
}

bool CSeatPanel::IsSeatInUse(int32_t nSeat) const
{
    // With three chairs the seat opposite the own one stays empty.
    return nSeat >= 0 && nSeat < kSeatCount && !(nSeat == 1 && GetChairCount() == 3);
}

const CGameRule *CSeatPanel::GetGameRule() const
{
    return m_pPanelHost != nullptr ? m_pPanelHost->GetGameRule() : nullptr;
}

void CSeatPanel::CreateFonts()
{
    for (size_t i = 0; i < kSeatCount; ++i) {
        m_normalFonts[i] = MakeSeatFont(kNormalFontHeight, kNormalFontWeight);
        m_boldFonts[i] = MakeSeatFont(kBoldFontHeight, kBoldFontWeight);
    }
}

void CSeatPanel::DrawAllSeats(QPainter &painter)
{
    for (int32_t nSeat = 0; nSeat < kSeatCount; ++nSeat) {
        if (IsSeatInUse(nSeat))
            DrawSeat(painter, nSeat);
    }
}

void CSeatPanel::LoadBankerBitmap()
{
    const QPixmap *pBitmap = m_pPanelHost != nullptr ? m_pPanelHost->GetBitmapRes(kBankerBitmap) : nullptr;
    // Copied into the panel, so drawing does not depend on the host's pointer later. A missing
    // bitmap leaves a null pixmap, which DrawSeat takes as no mark.
    m_bankerBitmap = pBitmap != nullptr ? *pBitmap : QPixmap();
}

void CSeatPanel::LoadSeats()
{
    // The own chair always lands on seat 3 and the others are placed relative to it, so each
    // client sees itself in the same position.
    const int32_t nOwn = GetHost().GetMyChair();
    LoadSeat(3, nOwn);
    LoadSeat(0, GetNextChair(nOwn));
    if (GetChairCount() != 3)
        LoadSeat(1, GetOppositeChair(nOwn));
    LoadSeat(2, GetPrevChair(nOwn));
    // Must come last: it reads the genders that the LoadSeat calls have just stored.
    AssignVoiceFolders();
}

void CSeatPanel::LoadSeat(int32_t nSeat, int32_t nChair)
{
    // The pointer is used unchecked, so nSeat has to be 0 to 3. An empty chair clears the user id,
    // gender and caption, leaving nothing of an earlier player.
    SeatRecord &seat = *GetSeatRecord(nSeat);
    const UserRecord *pUser = m_pPanelHost != nullptr ? m_pPanelHost->GetSeatRecord(nChair) : nullptr;
    seat.nChair = nChair;
    seat.nUserId = pUser != nullptr ? pUser->nUserId : 0;
    // The record's word at byte 68 is the player's gender.
    seat.nGender = pUser != nullptr ? pUser->nServerWord5 : 0;
    WriteTextField(seat.szCaption, pUser != nullptr ? ReadTextField(pUser->szName) : std::string());
}

std::array<std::vector<std::string>, 2> CSeatPanel::ListSoundSets(const std::string &strProgramDir)
{
    std::array<std::vector<std::string>, 2> sets;
    std::error_code error;
    // Both spellings are tried because file systems may tell case apart; the first that exists is
    // used and the other is not searched.
    for (const char *pszFolder : {"sound", "Sound"}) {
        const std::filesystem::path folder = std::filesystem::path(strProgramDir) / pszFolder;
        if (!std::filesystem::is_directory(folder, error))
            continue;
        for (const auto &entry : std::filesystem::directory_iterator(folder, error)) {
            const std::string strName = entry.path().filename().string();
            // The first character of a folder name is the gender: "0..." goes into list 0 and
            // "1..." into list 1. Other entries are skipped.
            if (entry.is_directory(error) && (strName[0] == '0' || strName[0] == '1'))
                sets[static_cast<size_t>(strName[0] - '0')].push_back(strName);
        }
        break;
    }
    // Directory order is unspecified; sorting gives the first set, used as the fallback, a stable
    // meaning.
    for (auto &list : sets)
        std::sort(list.begin(), list.end());
    return sets;
}

void CSeatPanel::AssignVoiceFolders()
{
    if (m_pPanelHost == nullptr)
        return;
    const std::string strProgramDir = m_pPanelHost->GetProgramDir();
    std::array<std::vector<std::string>, 2> sets = ListSoundSets(strProgramDir);
    // Without any set the voice folders of the seats stay as they were.
    if (sets[0].empty() && sets[1].empty())
        return;
    // Each pick leaves its list, so two seats of one gender get different
    // voices until the list runs out; then the first set serves again.
    const std::array<std::string, 2> firstSets = {sets[0].empty() ? std::string() : sets[0].front(),
                                                  sets[1].empty() ? std::string() : sets[1].front()};
    for (int32_t nChair = 0; nChair < GetChairCount(); ++nChair) {
        SeatRecord *pSeat = GetSeatRecord(ChairToSeat(nChair));
        if (pSeat == nullptr)
            continue;
        // Joined as plain text, so the program directory has to end with a separator. A gender
        // other than 0 or 1 leaves the seat with this base folder.
        pSeat->strVoiceDir = strProgramDir + "sound/";
        if (pSeat->nGender != 0 && pSeat->nGender != 1)
            continue;
        std::vector<std::string> &list = sets[static_cast<size_t>(pSeat->nGender)];
        std::string strSet = firstSets[static_cast<size_t>(pSeat->nGender)];
        if (!list.empty()) {
            // Both bounds are inclusive, hence size - 1, which is valid only because the list was
            // found not empty.
            const size_t nPick = std::uniform_int_distribution<size_t>(0, list.size() - 1)(m_random);
            strSet = list[nPick];
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(nPick));
        }
        if (!strSet.empty())
            pSeat->strVoiceDir += strSet + "/";
    }
}

// Leaves rect untouched for a bad seat or without a host, so the caller's starting value remains.
void CSeatPanel::GetCaptionRect(int32_t nSeat, engine::Rect &rect) const
{
    if (nSeat < 0 || nSeat >= kSeatCount || m_pPanelHost == nullptr)
        return;
    const CGameRule *pRule = GetGameRule();
    const int32_t nLength = pRule != nullptr ? pRule->GetSeatCaptionLength() : kDefaultCaptionLength;
    const int32_t nThick = pRule != nullptr ? pRule->GetSeatCaptionThickness() : kDefaultCaptionThickness;
    const engine::Rect seat = m_pPanelHost->GetSeatRect(nSeat);
    if (nSeat == 0 || nSeat == 2) {
        // The caption lies on the side facing the table centre: right of seat 0, left of seat 2.
        rect.nLeft = nSeat == 0 ? seat.nRight : seat.nLeft - nThick;
        rect.nRight = rect.nLeft + nThick;
        // Centred along the seat. A seat from 100 to 500 with length 250 gives 100 + (400 - 250) /
        // 2 = 175, so the caption runs from 175 to 425.
        rect.nTop = seat.nTop + (seat.nBottom - seat.nTop - nLength) / 2;
        rect.nBottom = rect.nTop + nLength;
        return;
    }
    // Seat 1 gets its caption below and seat 3 above; the centring is the same, but horizontal.
    rect.nTop = nSeat == 1 ? seat.nBottom : seat.nTop - nThick;
    rect.nBottom = rect.nTop + nThick;
    rect.nLeft = seat.nLeft + (seat.nRight - seat.nLeft - nLength) / 2;
    rect.nRight = rect.nLeft + nLength;
}

void CSeatPanel::DrawSeat(QPainter &painter, int32_t nSeat)
{
    SeatRecord *pSeat = GetSeatRecord(nSeat);
    // Only view mode 1 paints captions; RedrawSeat has another path for mode 2.
    if (pSeat == nullptr || GetViewMode() != 1)
        return;
    engine::Rect box;
    GetCaptionRect(nSeat, box);
    // For the side seats the text runs vertically, so the box height serves as length and its
    // width as thickness.
    const bool bAcross = nSeat == 0 || nSeat == 2;
    const int32_t nLength = bAcross ? box.nBottom - box.nTop : box.nRight - box.nLeft;
    const int32_t nThick = bAcross ? box.nRight - box.nLeft : box.nBottom - box.nTop;

    pSeat->strDrawnCaption = ReadTextField(pSeat->szCaption);
    const QString text = QString::fromStdString(platform::GbkToUtf8(pSeat->strDrawnCaption));
    const QFont &font = GetNormalFont(nSeat);
    const QFontMetrics metrics(font);
    const bool bBanker = pSeat->bBanker != 0 && !m_bankerBitmap.isNull();
    const int32_t nBankerWidth = bBanker ? m_bankerBitmap.width() : 0;

    // Everything is laid out along the caption box, then turned with it.
    painter.save();
    // The origin moves to the corner where the text begins. For seat 0 that is the top right, and
    // after the turn x runs down and y to the left; for seat 2 it is the bottom left, with x
    // running up and y to the right.
    if (nSeat == 0) {
        painter.translate(box.nRight, box.nTop);
        painter.rotate(90);
    } else if (nSeat == 2) {
        painter.translate(box.nLeft, box.nBottom);
        painter.rotate(-90);
    } else {
        painter.translate(box.nLeft, box.nTop);
    }
    // Only the text is centred, then pushed along by the mark's width. With length 250, text 80
    // and mark 24, the text starts at 85 + 24 = 109 and the mark at 109 - 24 - 6 = 79.
    pSeat->nCaptionX = (nLength - metrics.horizontalAdvance(text)) / 2 + nBankerWidth;
    pSeat->nCaptionY = (nThick - metrics.height()) / 2;
    if (bBanker) {
        pSeat->nBankerX = pSeat->nCaptionX - nBankerWidth - kBankerGap;
        pSeat->nBankerY = (nThick - m_bankerBitmap.height()) / 2;
        const QImage image = m_bankerBitmap.toImage();
        DrawTransparent(painter, pSeat->nBankerX, pSeat->nBankerY, image.width(), image.height(), image, 0, 0,
                        kTransparentKey);
    }
    painter.setFont(font);
    painter.setPen(platform::ColorrefToQColor(pSeat->bHighlight != 0 ? kHighlightColor : kCaptionColor));
    // drawText expects the baseline, while nCaptionY is the top of the text, so the ascent is
    // added.
    painter.drawText(pSeat->nCaptionX, pSeat->nCaptionY + metrics.ascent(), text);
    painter.restore();
}

void CSeatPanel::SetAllHighlight(int32_t bFlag)
{
    for (SeatRecord &seat : m_seats)
        seat.bHighlight = bFlag;
}

void CSeatPanel::SetAllBanker(int32_t bFlag)
{
    for (SeatRecord &seat : m_seats)
        seat.bBanker = bFlag;
}

// Sets just this chair's flag; moving the mark also needs the old one cleared, as ResetForHand
// does with SetAllBanker. Nothing is redrawn here.
void CSeatPanel::SetBanker(int32_t nChair, int32_t bFlag)
{
    if (SeatRecord *pSeat = GetSeatRecord(ChairToSeat(nChair)))
        pSeat->bBanker = bFlag;
}

void CSeatPanel::RedrawSeat(int32_t nSeat)
{
    if (m_pPanelHost == nullptr || nSeat < 0 || nSeat >= kSeatCount)
        return;
    // In mode 2 the host shows the seat text itself; in mode 1 just the caption box is repainted.
    // Other modes need nothing.
    if (GetViewMode() == 2) {
        m_pPanelHost->ShowSeatText(nSeat);
        return;
    }
    if (GetViewMode() != 1)
        return;
    engine::Rect rect;
    GetCaptionRect(nSeat, rect);
    m_pPanelHost->RedrawTableRect(rect);
}

void CSeatPanel::ResetForHand()
{
    // All marks go before the new one is set, so at most one chair keeps it. Without a rule there
    // is no banker.
    SetAllBanker(0);
    SetAllHighlight(1);
    if (const CGameRule *pRule = GetGameRule())
        SetBanker(pRule->GetBankerChair(), 1);
    // Redrawing waits until the flags are final, so no seat is shown in a half-reset state.
    for (int32_t nSeat = 0; nSeat < kSeatCount; ++nSeat) {
        if (IsSeatInUse(nSeat))
            RedrawSeat(nSeat);
    }
}

void CSeatPanel::HighlightChair(int32_t nChair)
{
    const int32_t nSeat = ChairToSeat(nChair);
    SeatRecord *pSeat = GetSeatRecord(nSeat);
    if (pSeat == nullptr)
        return;
    // Other seats keep their highlight; to light one chair alone, clear them all with
    // SetAllHighlight(0) first.
    pSeat->bHighlight = 1;
    RedrawSeat(nSeat);
}

void CSeatPanel::Refresh()
{
    // A refresh is a full reset: highlights return to all seats, and the banker is read from the
    // rule again.
    ResetForHand();
}

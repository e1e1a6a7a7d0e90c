// The seat and onlooker records of CGameApp: lookups, the server's record
// layout, the table's players and the portraits.
#include "shell/CGameApp.h"

#include "platform/GbkText.h"
#include "platform/ProgramPaths.h"
#include "platform/qt/SystemColors.h"
#include "shell/PortraitFile.h"
#include "shell/ShellPaths.h"
#include "shell/ShellText.h"

#include <QBitmap>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace {

// Finds players and onlookers by user id or chair, converts their records to and from the server's
// layout, and keeps a bounded cache of portraits. Lookups go through FindUserRecord or
// GetSeatRecord, and the getters built on them turn a missing record into an empty text, 0 or -1.
// SetTablePlayers refills m_seats, which LoadSeatPortraits then reads to load the pictures. The
// cache is two image lists sharing one index, a map from portrait id to index, and a list of ids
// in loading order; LoadPortrait and TakePortraitIndex have to keep all four in step.
constexpr int kSmallPortraitSize = 16;
constexpr int kSecondsPerMinute = 60;

QPixmap MakeDefaultPortrait()
{
    // The program's own default portrait, laid out beside it.
    QPixmap icon(QString::fromStdString(platform::GetProgramDir() + "res/icon/151.png"));
    if (!icon.isNull())
        return icon.scaled(kPortraitSize, kPortraitSize);
    QPixmap drawn(kPortraitSize, kPortraitSize);
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(128, 128, 128));
    painter.setPen(Qt::NoPen);
    // These coordinates are fixed, not derived from kPortraitSize: the body below ends at x 27 and
    // y 31, so a smaller canvas would clip it.
    painter.drawEllipse(QRect(10, 3, 12, 12));
    painter.drawRoundedRect(QRect(5, 17, 22, 14), 5, 5);
    return drawn;
}

QPixmap LoadPortraitFile(const std::string &strPath)
{
    if (!FileExists(strPath, false))
        return {};
    QImage image(QString::fromStdString(strPath), "BMP");
    if (image.isNull())
        return {};
    // scaled() defaults to the fast transformation, which picks existing pixels instead of
    // blending them. The mask colour therefore stays exact for the next step; smooth scaling would
    // leave a fringe of mixed colours that no longer match.
    QPixmap pixmap = QPixmap::fromImage(image.scaled(kPortraitSize, kPortraitSize));
    // Pixels of exactly the mask colour become transparent.
    pixmap.setMask(pixmap.createMaskFromColor(platform::ColorrefToQColor(kPortraitMask), Qt::MaskInColor));
    return pixmap;
}

}  // namespace

const UserRecord *CGameApp::FindUserRecord(int32_t nUserId) const
{
    // Id 0 marks a free record; it is nobody's.
    if (nUserId == 0)
        return nullptr;
    // Seats are searched before onlookers, so an id present in both yields the seat record.
    for (const UserRecord &record : m_seats) {
        if (record.nUserId == nUserId)
            return &record;
    }
    for (const UserRecord &record : m_lookers) {
        if (record.nUserId == nUserId)
            return &record;
    }
    return nullptr;
}

UserRecord *CGameApp::FindUserRecord(int32_t nUserId)
{
    // The cast only takes off the const added for the call; this object is not const here, so the
    // caller may write through the result.
    return const_cast<UserRecord *>(static_cast<const CGameApp *>(this)->FindUserRecord(nUserId));
}

// A valid chair gives a record even when nobody sits there. Callers have to check nUserId for 0 as
// well as the pointer for null.
const UserRecord *CGameApp::GetSeatRecord(int nChair) const
{
    if (nChair < 0 || size_t(nChair) >= m_seats.size())
        return nullptr;
    return &m_seats[size_t(nChair)];
}

const UserRecord *CGameApp::GetLookerRecord(int nIndex) const
{
    if (nIndex < 0 || size_t(nIndex) >= m_lookers.size())
        return nullptr;
    return &m_lookers[size_t(nIndex)];
}

// Returns 0 both for a chair out of range and for a free seat.
int32_t CGameApp::GetSeatUserId(int nChair) const
{
    const UserRecord *pRecord = GetSeatRecord(nChair);
    return pRecord != nullptr ? pRecord->nUserId : 0;
}

std::string CGameApp::GetSeatName(int nChair) const
{
    const UserRecord *pRecord = GetSeatRecord(nChair);
    return pRecord != nullptr ? ReadTextField(pRecord->szName) : std::string();
}

// Name "Anna" with nickname "Star" gives "Anna[Star]"; without a nickname the name stands alone.
std::string CGameApp::MakeDisplayName(const UserRecord *pRecord) const
{
    if (pRecord == nullptr)
        return {};
    std::string strName = ReadTextField(pRecord->szName);
    std::string strNick = ReadTextField(pRecord->szNickName);
    return strNick.empty() ? strName : strName + "[" + strNick + "]";
}

std::string CGameApp::GetSeatDisplayName(int nChair) const
{
    return MakeDisplayName(GetSeatRecord(nChair));
}

std::string CGameApp::GetUserName(int32_t nUserId) const
{
    const UserRecord *pRecord = FindUserRecord(nUserId);
    return pRecord != nullptr ? ReadTextField(pRecord->szName) : std::string();
}

std::string CGameApp::GetUserDisplayName(int32_t nUserId) const
{
    return MakeDisplayName(FindUserRecord(nUserId));
}

// Gives -1 for an unknown id. An onlooker's record holds the watched chair in nChair, so a valid
// chair here does not prove that the user is seated.
int CGameApp::GetUserChair(int32_t nUserId) const
{
    const UserRecord *pRecord = FindUserRecord(nUserId);
    return pRecord != nullptr ? pRecord->nChair : -1;
}

int32_t CGameApp::GetUserPortraitId(int32_t nUserId) const
{
    const UserRecord *pRecord = FindUserRecord(nUserId);
    return pRecord != nullptr ? pRecord->nPortraitId : 0;
}

int32_t CGameApp::IsFriendUser(int32_t nUserId) const
{
    const UserRecord *pRecord = FindUserRecord(nUserId);
    return pRecord != nullptr ? pRecord->nFriend : 0;
}

int32_t CGameApp::IsUnwelcomeUser(int32_t nUserId) const
{
    const UserRecord *pRecord = FindUserRecord(nUserId);
    return pRecord != nullptr ? pRecord->nUnwelcome : 0;
}

int32_t CGameApp::IsKnownUser(int32_t nUserId) const
{
    const UserRecord *pRecord = FindUserRecord(nUserId);
    return pRecord != nullptr ? pRecord->nKnown : 0;
}

bool CGameApp::IsOnlooker(int32_t nUserId) const
{
    const UserRecord *pRecord = FindUserRecord(nUserId);
    // Tells the two arrays apart by where the found record lies: a pointer within m_lookers means
    // an onlooker.
    return pRecord != nullptr && pRecord >= m_lookers.data() && pRecord < m_lookers.data() + m_lookers.size();
}

std::string CGameApp::GetLevelTitle(int nLevelId) const
{
    auto it = m_levelTitles.find(nLevelId);
    return it != m_levelTitles.end() ? it->second : std::string();
}

// Copies the record into the first free slot and returns the stored copy, or null when all slots
// are taken.
UserRecord *CGameApp::AddLooker(const UserRecord &record)
{
    for (UserRecord &looker : m_lookers) {
        if (looker.nUserId == 0) {
            looker = record;
            return &looker;
        }
    }
    return nullptr;
}

void CGameApp::SetTablePlayers(std::span<const uint8_t> body)
{
    TablePlayers players;
    // Parsing fills a local first, so a body that fails to parse leaves the present table
    // untouched.
    if (ParseTablePlayers(body, players) != HallParseResult::Ok)
        return;
    // The position in userIds is the chair number: with ids 0, 7, 9 and our own id 9, the chair is
    // 2.
    for (size_t i = 0; i < players.userIds.size(); ++i) {
        if (players.userIds[i] == m_nMyUserId) {
            m_nMyChair = int(i);
            break;
        }
    }
    m_nTableNo = players.nTableNo;
    m_table.nTableNo = players.nTableNo;
    m_table.nSeatedCount = players.nCount;
    // UserRecordFromWire leaves fields such as nFriend, nKnown and nLookOn alone. Without this
    // reset a new player would inherit them from the chair's previous one.
    m_seats.fill(UserRecord {});
    for (size_t i = 0; i < players.records.size(); ++i)
        UserRecordFromWire(m_seats[i], players.records[i]);
}

void CGameApp::UserRecordFromWire(UserRecord &out, const WireUserRecord &wire) const
{
    out.nUserId = wire.nUserId;
    out.nServerWord1 = wire.nServerWord1;
    out.nServerWord2 = wire.nServerWord2;
    out.nServerWord3 = wire.nServerWord3;
    out.nChair = wire.nChair;
    out.nServerWord5 = wire.nServerWord5;
    out.nPortraitId = wire.nPortraitId;
    out.nNetSpeed = wire.nNetSpeed;
    out.nServerWord8 = wire.nServerWord8;
    WriteTextField(out.szName, ReadTextField(wire.szName));
    WriteTextField(out.szNickName, ReadTextField(wire.szNickName));
    out.nSilver = wire.nSilver;
    out.nLevelId = wire.nLevelId;
    // Hall titles may be far longer than the record's field.
    WriteTextField(out.szLevelTitle, GetLevelTitle(wire.nLevelId));
    out.nScore = wire.nScore;
    out.nDisconnects = wire.nDisconnects;
    out.nWins = wire.nWins;
    out.nLosses = wire.nLosses;
    out.nDraws = wire.nDraws;
    out.nServerWord28 = wire.nServerWord28;
    out.nOnlineSeconds = wire.nOnlineSeconds;
    // Whole minutes, rounded down: 150 seconds online give 2.
    out.nExperience = wire.nOnlineSeconds / kSecondsPerMinute;
}

// Writes the same fields that UserRecordFromWire reads, so a field added to one belongs in the
// other. The level title and nExperience are left out because the reading side derives them again
// from nLevelId and nOnlineSeconds.
void CGameApp::UserRecordToWire(WireUserRecord &out, const UserRecord &record) const
{
    out.nUserId = record.nUserId;
    out.nServerWord1 = record.nServerWord1;
    out.nServerWord2 = record.nServerWord2;
    out.nServerWord3 = record.nServerWord3;
    out.nChair = record.nChair;
    out.nServerWord5 = record.nServerWord5;
    out.nPortraitId = record.nPortraitId;
    out.nNetSpeed = record.nNetSpeed;
    out.nServerWord8 = record.nServerWord8;
    WriteTextField(out.szName, ReadTextField(record.szName));
    WriteTextField(out.szNickName, ReadTextField(record.szNickName));
    out.nSilver = record.nSilver;
    out.nLevelId = record.nLevelId;
    out.nScore = record.nScore;
    out.nDisconnects = record.nDisconnects;
    out.nWins = record.nWins;
    out.nLosses = record.nLosses;
    out.nDraws = record.nDraws;
    out.nServerWord28 = record.nServerWord28;
    out.nOnlineSeconds = record.nOnlineSeconds;
}

// For an onlooker nChair names the watched seat, so m_seats must be filled before this runs.
void CGameApp::FillWatchedName(UserRecord &record) const
{
    if (record.nLookOn != 0)
        WriteTextField(record.szWatchedName, GetSeatName(record.nChair));
}

std::string CGameApp::GetPortraitDir() const
{
    return GetHallRootDir() + "Share/Image/portrait/";
}

// Returns a slot whose old id, if it had one, is already forgotten. The caller must store both
// images and enter the new id in m_portraitMap and m_portraitOrder, or the slot can never be taken
// again.
int CGameApp::TakePortraitIndex()
{
    // Both lists grow together, which keeps every index valid in either size.
    if (m_portraits32.size() < kMaxPortraits) {
        m_portraits32.emplace_back();
        m_portraits16.emplace_back();
        return int(m_portraits32.size()) - 1;
    }
    // The seated players' portraits stay: the list shows them beside the
    // names. Eight seats among 256 leave an older one to take.
    auto isSeated = [this](int32_t nId) {
        return std::any_of(m_seats.begin(), m_seats.end(),
                           [nId](const UserRecord &seat) { return seat.nUserId != 0 && seat.nPortraitId == nId; });
    };
    // The order is that of loading, and later use does not renew it. With 5, 9, 12 in the list and
    // 5 seated, 9 gives up its slot. If every id is seated, the first one goes.
    auto itOldest = std::find_if_not(m_portraitOrder.begin(), m_portraitOrder.end(), isSeated);
    if (itOldest == m_portraitOrder.end())
        itOldest = m_portraitOrder.begin();
    // The result is used unchecked: each id in m_portraitOrder must have its entry in
    // m_portraitMap.
    const auto itEntry = m_portraitMap.find(*itOldest);
    const int nIndex = itEntry->second;
    m_portraitMap.erase(itEntry);
    m_portraitOrder.erase(itOldest);
    return nIndex;
}

void CGameApp::SetPortraitImage(int nIndex, const QPixmap &image)
{
    m_portraits32[size_t(nIndex)] = image;
    m_portraits16[size_t(nIndex)] =
        image.scaled(kSmallPortraitSize, kSmallPortraitSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void CGameApp::LoadPortrait(int32_t nPortraitId)
{
    // Ids that received the default picture are in the map too, so they are not tried again while
    // they hold a slot.
    if (m_portraitMap.count(nPortraitId) != 0)
        return;
    // An empty path means the folder has not been listed yet; GetPortraitDir's result is never
    // empty.
    if (m_strPortraitDir.empty())
        ListPortraitFiles();
    const QPixmap image = HasPortraitFile(nPortraitId)
                              ? LoadPortraitFile(m_strPortraitDir + std::to_string(nPortraitId) + "_0.bmp")
                              : QPixmap();
    const int nIndex = TakePortraitIndex();
    if (!image.isNull()) {
        SetPortraitImage(nIndex, image);
    } else {
        // Ids without a file are what a hostile server sends by the
        // thousand: they share one default, made once.
        if (!m_defaultPortrait32) {
            m_defaultPortrait32 = MakeDefaultPortrait();
            m_defaultPortrait16 = m_defaultPortrait32->scaled(kSmallPortraitSize, kSmallPortraitSize,
                                                              Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        // QPixmap shares its pixel data between copies, so each further default costs a slot but
        // no new picture.
        m_portraits32[size_t(nIndex)] = *m_defaultPortrait32;
        m_portraits16[size_t(nIndex)] = *m_defaultPortrait16;
    }
    m_portraitMap[nPortraitId] = nIndex;
    m_portraitOrder.push_back(nPortraitId);
}

void CGameApp::ListPortraitFiles()
{
    m_strPortraitDir = GetPortraitDir();
    m_portraitFiles.clear();
    // Stays false until the listing is complete. HasPortraitFile then answers yes for any id, and
    // the loader tries the file itself.
    m_bPortraitFilesListed = false;
    std::error_code error;
    std::filesystem::directory_iterator it(m_strPortraitDir, error);
    if (error && !std::filesystem::exists(m_strPortraitDir)) {
        // No folder: no portrait files, and nothing to ask for each id.
        m_bPortraitFilesListed = true;
        return;
    }
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        // Stopping at the limit leaves the flag false, because ids missing from a partial set may
        // still have files.
        if (m_portraitFiles.size() >= kMaxPortraitFiles)
            return;
        const std::string strName = it->path().filename().string();
        int32_t nId = 0;
        const char *pNameEnd = strName.data() + strName.size();
        const auto [pEnd, eResult] = std::from_chars(strName.data(), pNameEnd, nId);
        // The whole name must be a number followed by this ending: "151_0.bmp" adds 151, while
        // "151_1.bmp", "a_0.bmp" and numbers too large for int32_t are passed over.
        if (eResult == std::errc() && std::string_view(pEnd, size_t(pNameEnd - pEnd)) == "_0.bmp")
            m_portraitFiles.insert(nId);
    }
    m_bPortraitFilesListed = !error;
}

bool CGameApp::HasPortraitFile(int32_t nPortraitId) const
{
    return !m_bPortraitFilesListed || m_portraitFiles.count(nPortraitId) != 0;
}

void CGameApp::LoadSeatPortraits()
{
    // Lists the folder afresh, so files added since the last listing are found for ids not yet in
    // the cache.
    ListPortraitFiles();
    for (const UserRecord &record : m_seats) {
        if (record.nUserId != 0)
            LoadPortrait(record.nPortraitId);
    }
}

// Look the index up again for each use: once TakePortraitIndex reuses a slot, an old index shows
// another portrait. The -1 for an unknown id makes GetPortrait return null.
int CGameApp::GetPortraitIndex(int32_t nPortraitId) const
{
    auto it = m_portraitMap.find(nPortraitId);
    return it != m_portraitMap.end() ? it->second : -1;
}

// The pointer leads into a vector that LoadPortrait may enlarge and so move; do not keep it across
// such a call.
const QPixmap *CGameApp::GetPortrait(int nIndex, bool bSmall) const
{
    const std::vector<QPixmap> &list = bSmall ? m_portraits16 : m_portraits32;
    if (nIndex < 0 || size_t(nIndex) >= list.size())
        return nullptr;
    return &list[size_t(nIndex)];
}

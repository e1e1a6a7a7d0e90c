#pragma once
// The player list pane: the four seated players and every onlooker in a
// report list (name with portrait, level, score, silver, the watched
// player), the own row in bold, a context menu per row, calls, and the
// look-on request pop-up. Rows are found by their data word, the user id;
// columns by their titles. The notification layers call the row operations
// with payloads that come with their length. UI thread only.
#include "controls/ColumnFit.h"
#include "net/IGamePlayerView.h"
#include "platform/qt/SystemColors.h"
#include "shell/CGameFormView.h"
#include "shell/HallLayouts.h"

#include <QFont>
#include <QSize>
#include <array>
#include <vector>
#include <QPoint>
#include <QPointer>
#include <cstdint>
#include <set>
#include <string>

class CColumnListCtrl;
class IPaneAppHost;
class COwnerDrawMenu;
class CNotifyPopup;
struct RequestPopupGeometry;

class CGamePlayerView : public CGameFormView, public IGamePlayerView {
public:
    // Commands of the row menu.
    enum MenuCommand : int {
        kCmdHello = 1900,
        kCmdDetails = 1901,
        kCmdLevel = 1902,
        kCmdScore = 1903,
        kCmdSilver = 1904,
        kCmdCallPlayer = 1905,
        kCmdLookOn = 1906,
    };
    // The allowed onlookers' ids come from look-on requests, which the
    // server sends: the set holds at most as many as the table has records.
    // Past that, ids whose users have left are forgotten first; an id of
    // nobody at the table is then not kept.
    static constexpr size_t kMaxAllowedLookers = kSeatRecordCount + kLookerRecordCount;
    static constexpr platform::COLORREF kDefaultFriendColour = 8421440;
    static constexpr platform::COLORREF kDefaultKnownColour = 10715996;
    static constexpr platform::COLORREF kDefaultUnwelcomeColour = 3158064;

    CGamePlayerView(IPaneAppHost &host, QWidget *pParent = nullptr);
    ~CGamePlayerView() override;

    // IGamePlayerView
    void OnLookerLeave(UserRecord &record) override;
    void OnHandScores(Payload result) override;
    void AddUserRow(UserRecord &record) override;
    void RemoveUserRow(UserRecord &record) override;
    void RefreshSeatRows(Payload payload) override;
    void RefillSeatRows() override;
    void ShowLookOnRequest(uint32_t dwAskerId) override;
    void ShowExitRequestPopup(uint32_t dwAskerId, Payload reason) override;

    // The hall's new onlooker.
    virtual void OnLookerEnter(UserRecord &record) { AddUserRow(record); }
    // Reads the relation colours of the hall's per-user file.
    virtual void OnInitialUpdate();
    // WM_GAME_START: the columns, then every seat and onlooker record.
    virtual void OnGameStart();

    platform::LRESULT OnMessage(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam,
                                std::unique_ptr<platform::MessagePayload> payload) override;

    // The list's events: a click on a row, a double click, and a context menu
    // at a screen point ((-1, -1) from the keyboard).
    void OnListClick(int nRow);
    void OnListDoubleClick(int nRow);
    void OnContextMenu(QPoint screenPoint);
    virtual void OnCommand(int nCommand);

    bool IsLookOnAllowed(uint32_t dwUserId) const { return m_allowedLookers.count(dwUserId) != 0; }
    size_t GetAllowedLookerCount() const { return m_allowedLookers.size(); }
    void SetRelationColours(bool bOn) { m_bRelationColours = bOn; }
    bool GetRelationColours() const { return m_bRelationColours; }
    platform::COLORREF GetFriendColour() const { return m_crFriend; }
    platform::COLORREF GetKnownColour() const { return m_crKnown; }
    platform::COLORREF GetUnwelcomeColour() const { return m_crUnwelcome; }

    CColumnListCtrl &GetList() { return *m_pList; }
    // The sequence number the last start message drew (0 before one).
    uint64_t GetStartSequence() const { return m_nStartSequence; }
    int GetCurrentRow() const { return m_nCurrentRow; }
    // How many times the columns were fitted to the texts so far.
    uint64_t GetColumnFitCount() const { return m_nFitCount; }
    uint32_t GetCurrentUserId() const { return m_dwCurrentUserId; }
    // Geometry of a request pop-up over this pane's main window.
    RequestPopupGeometry MakePopupGeometry(QSize baseSize, bool bHeightByX) const;
    // The work area of the main window's screen, where the pop-ups rise.
    QRect GetPopupWorkArea() const;
    // The request pop-ups this pane opened that are still open, oldest first.
    std::vector<CNotifyPopup *> GetOpenRequestPopups() const;

protected:
    virtual void SetupColumns();
    virtual void PutNameInChat(int nRow);
    virtual void ShowUserInHall(int nRow);
    virtual void ShowContextMenu(int nRow, QPoint screenPoint);
    // Builds the row menu for the current user, as it will be shown.
    void BuildContextMenu(COwnerDrawMenu &menu);
    virtual void AdjustContextMenu(COwnerDrawMenu &menu);
    // Shows the menu and returns the chosen command, 0 for none; tests
    // replace it to read the menu.
    virtual int TrackPopupMenu(COwnerDrawMenu &menu, QPoint screenPoint);
    // Gives a request pop-up its colours, size, place and stay, and opens it.
    bool OpenRequestPopup(CNotifyPopup *pPopup, QSize baseSize, bool bHeightByX);

    // See kMaxAllowedLookers.
    void AllowLooker(uint32_t dwUserId);
    void ForbidLooker(uint32_t dwUserId) { m_allowedLookers.erase(dwUserId); }
    void ClearAllowedLookers() { m_allowedLookers.clear(); }
    int FindRow(uint32_t dwUserId) const;
    std::string GetColumnText(int nRow, const std::string &strTitle) const;
    void SetColumnText(int nRow, const std::string &strTitle, const std::string &strText);
    void SetRowScores(int nRow, const UserRecord &record);
    void FillAllRows();
    // The 10-word block of a table event, as the chat pane reads it.
    static std::vector<uint8_t> MakeWordBlock(const std::array<int32_t, 10> &words);

    IPaneAppHost &m_host;
    void resizeEvent(QResizeEvent *pEvent) override;
    bool eventFilter(QObject *pWatched, QEvent *pEvent) override;

private:
    void ApplyRowFont(int nRow, bool bOwnRow);
    // The columns fill the list: as their column spec gives them, the name
    // column taking what is left over; in a narrower list the amounts keep
    // what their texts need and the name column gives way.
    void FitColumns();
    // A fit once the texts changed so far are all in: before the list is
    // next painted, not once for every cell.
    void ScheduleFit();
    // What each column's title and texts need in that font, with icons of
    // that size.
    ColumnNeeds MeasureColumns(const QFont &font, int nIcon) const;
    void ApplyListFont(int nPixels, int nIcon);
    void CallCurrentPlayer();

    platform::COLORREF m_crKnown = kDefaultKnownColour;
    platform::COLORREF m_crFriend = kDefaultFriendColour;
    platform::COLORREF m_crUnwelcome = kDefaultUnwelcomeColour;
    bool m_bRelationColours = false;
    QFont m_normalFont;
    QFont m_boldFont;
    int m_nCurrentRow = -1;
    uint32_t m_dwCurrentUserId = 0;
    CColumnListCtrl *m_pList = nullptr;
    std::vector<int> m_specWidths;
    int m_nBasePixels = 12;
    int m_nBaseIcon = 32;
    bool m_bFitting = false;
    bool m_bFitDue = false;
    uint64_t m_nFitCount = 0;
    std::set<uint32_t> m_allowedLookers;
    // The request pop-ups this pane opened that are still on screen.
    std::vector<QPointer<CNotifyPopup>> m_requestPopups;
    uint64_t m_nStartSequence = 0;
};

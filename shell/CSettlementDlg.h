#pragma once
// The end-of-hand settlement: a modeless dialog centred over the table with
// the four players (name, gang score, total score, silver, state) and, for
// the player picked, the scoring items with their fans, the portrait and
// what he won or lost. The game object owns this object, writes the hand
// result and the four seat results into it and opens it; "确定" closes the
// window and tells the game. The object outlives its window. The result
// blocks come from the server: every chair and index read from them is
// checked. UI thread only.
#include <QDialog>
#include <QPointer>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

class CColumnListCtrl;
class CSettlementDlg;
class IPaneAppHost;
class ISettlementGame;
class QLabel;
class QPushButton;

// The window of the settlement; its close box and Escape do nothing.
class CSettlementWindow : public QDialog {
public:
    CSettlementWindow(CSettlementDlg &owner, QWidget *pParent);

    CColumnListCtrl *pFanList = nullptr;
    CColumnListCtrl *pPlayerList = nullptr;
    QLabel *pPortrait = nullptr;
    QLabel *pName = nullptr;
    QLabel *pScore = nullptr;
    QLabel *pSilver = nullptr;

    // Makes every column as wide as its widest text, the player list's as
    // the list holds them, the fan list's as fanRows give them for every
    // chair, and the labels beside the fan list as wide as labelTexts; the
    // window grows with them, and where it would leave its screen the
    // font steps down until it does not.
    void FitWidths(const std::vector<std::array<std::string, 2>> &fanRows, const std::vector<std::string> &labelTexts);
    // Makes the player list tall enough for every chair and the fan list for
    // nFanRows rows, the window with them; the fan list stops growing where
    // the window would leave its screen.
    void FitLists(int nFanRows);
    // Shows the fan list's last row (the total), scrolled to it when the
    // list holds more than it shows.
    void ShowLastFanRow();

protected:
    void closeEvent(QCloseEvent *pEvent) override;
    void showEvent(QShowEvent *pEvent) override;
    bool eventFilter(QObject *pWatched, QEvent *pEvent) override;
    void reject() override {}

private:
    struct Widths {
        std::vector<int> players;
        std::vector<int> fans;
        int nLabels = 0;
        int nWindow = 0;
    };
    void LayOut(int nListHeight, int nFanHeight);
    // The room the screen leaves the window's inside.
    QSize GetScreenRoom();
    Widths MeasureWidths(const std::vector<std::array<std::string, 2>> &fanRows,
                         const std::vector<std::string> &labelTexts);
    int GetFanListLeft() const;
    // The lists' columns as fitted, the first of each (the names) widened
    // to what its list shows beside the others: a window made wide by
    // long names or labels leaves no grey band in either list, whether or
    // not its scroll bar shows.
    void FillListWidths();

    CSettlementDlg &m_owner;
    std::vector<int> m_playerWidths;
    std::vector<int> m_fanWidths;
    QPushButton *m_pOk = nullptr;
    int m_nWindowWidth;
    int m_nLabelWidth;
};

class CSettlementDlg {
public:
    static constexpr size_t kHandResultWords = 413;
    static constexpr size_t kSeatResultBytes = 176;
    static constexpr size_t kChairs = 4;
    static constexpr uint32_t kSoundClose = 29011;
    // Words of the hand result.
    static constexpr size_t kKindWord = 0;
    static constexpr int32_t kKindDrawn = 2;
    static constexpr size_t kTotalScoreWord = 72;
    static constexpr size_t kSilverWord = 80;
    static constexpr size_t kWonWord = 165;
    static constexpr size_t kDiscarderWord = 169;
    static constexpr size_t kFirstChairWord = 170;
    static constexpr size_t kLiableWord = 174;
    static constexpr size_t kItemNamesByte = 1360;
    // Words of a seat result: the values of the 19 scoring items, then the
    // three gang words.
    static constexpr size_t kFirstItemWord = 3;
    static constexpr size_t kItemCount = 19;
    static constexpr size_t kGangWord = 36;

    CSettlementDlg(ISettlementGame &game, IPaneAppHost &app);
    ~CSettlementDlg();

    // The game object's copies; a short block leaves the rest zero.
    void SetHandResult(std::span<const uint8_t> body);
    void SetSeatResult(size_t nChair, std::span<const uint8_t> body);

    void Open(QWidget *pParent);
    void Close(bool bSilent);
    bool IsOpen() const { return m_bOpen; }
    // The items of a chair; a chair outside 0 to 3 shows chair 0.
    void ShowItems(int nChair);
    int64_t GetFanTotal() const { return m_nFanTotal; }
    CSettlementWindow *GetWindow() const { return m_pWindow; }

private:
    int32_t GetResultWord(size_t nWord) const { return m_handResult[nWord]; }
    int32_t GetSeatWord(size_t nChair, size_t nWord) const;
    std::vector<std::string> GetItemNames() const;
    void FillPlayerList();
    void SetupColumns();
    bool HasWon(int nChair) const;
    // The fan list's rows for the chair: its items, the blank row and the
    // total, or the one row of a drawn hand.
    int CountFanRows(size_t nChair) const;
    // The chair's scoring items as the fan list shows them, and the product
    // of their fans.
    std::vector<std::array<std::string, 2>> MakeItemRows(size_t nChair, int64_t &nProduct) const;
    // The chair's name, points and silver as the labels show them (GBK).
    std::array<std::string, 3> MakeLabelTexts(size_t nChair) const;
    // What any chair's items and labels may show, for the widths.
    void FitWidths();

    ISettlementGame &m_game;
    IPaneAppHost &m_app;
    std::array<int32_t, kHandResultWords> m_handResult {};
    std::array<std::array<uint8_t, kSeatResultBytes>, kChairs> m_seatResults {};
    int64_t m_nFanTotal = 0;
    QWidget *m_pParent = nullptr;
    bool m_bOpen = false;
    QPointer<CSettlementWindow> m_pWindow;
    // The closed window until its deferred deletion has run.
    QPointer<CSettlementWindow> m_pClosing;
};

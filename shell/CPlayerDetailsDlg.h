#pragma once
// The modeless "详细信息" dialog beside the player list: one user's record as
// the hall sent it, with rates worked out from the games played, and the
// links "刷新" (ask the hall again) and "关闭". The application keeps one,
// refills it for every answer and only hides it; Qt's parent ownership
// deletes it with the main window. UI thread only.
#include "shell/HallLayouts.h"

#include <QDialog>
#include <QPixmap>
#include <map>
#include <string>

class CHyperLinkStatic;
class IPaneAppHost;
class QLineEdit;

// The disconnect and win rates of a record: "%.2f%%" of the games played,
// or "0.00%" and "100%" for a user without games.
std::string FormatDisconnectRate(const UserRecord &record);
std::string FormatWinRate(const UserRecord &record);

class CPlayerDetailsDlg : public QDialog {
public:
    enum Field : int {
        kName = 1040,
        kNickName = 1042,
        kWealth = 1043,
        kSilver = 1044,
        kExperience = 1045,
        kNetSpeed = 1046,
        kLevel = 1047,
        kDisconnectRate = 1048,
        kScore = 1049,
        kWins = 1050,
        kLosses = 1051,
        kDraws = 1052,
        kWinRate = 1053,
        kFriend = 1054,
        kUnwelcome = 1055,
        kWatched = 1056,
    };
    static constexpr uint32_t kSoundButton = 29010;

    CPlayerDetailsDlg(IPaneAppHost &host, QWidget *pParent);

    void SetUser(const UserRecord &record);
    // Places the dialog, keeping its size, with its right edge 5 pixels left
    // of the player list's left edge and its top at the table pane's top
    // (screen coordinates), then fills and shows it.
    void ShowBeside(const UserRecord &record, int nPlayerPaneLeft, int nTablePaneTop);
    static QPoint PlaceBeside(QSize dialogSize, int nPlayerPaneLeft, int nTablePaneTop);

    // GBK text of a field.
    std::string GetFieldText(int nField) const;
    const QPixmap &GetPortrait() const { return m_portrait; }
    const UserRecord &GetRecord() const { return m_record; }
    void OnClose();
    void OnRefresh();
    // Escape hides the dialog; it is made once and reused.
    void reject() override { hide(); }

protected:
    void paintEvent(QPaintEvent *pEvent) override;

private:
    void SetField(int nField, const std::string &strGbk);

    IPaneAppHost &m_host;
    UserRecord m_record {};
    QPixmap m_portrait;
    std::map<int, QLineEdit *> m_fields;
    CHyperLinkStatic *m_pRefresh = nullptr;
    CHyperLinkStatic *m_pClose = nullptr;
};

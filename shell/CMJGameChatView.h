#pragma once
// The chat pane, mahjong layer: the lines the rule object writes (hand
// result, round summary, its extra text at the start) and those of the
// mahjong pushes (a game started, a look-on permission).
#include "platform/qt/SystemColors.h"
#include "shell/CGameChatView.h"

class CMJGameChatView : public CGameChatView {
public:
    static constexpr platform::COLORREF kListBkColor = 0xFFFFF0;

    explicit CMJGameChatView(QWidget *pParent = nullptr);

    void AddRoundSummaryLine() override;
    // Push 201160: word 0 the starter.
    void AddGameStartedLine(Payload payload) override;
    void AddHandResultLine() override;
    // Push 221160: word 0 the seated player, word 4 the onlooker, word 5 the
    // permission (non-zero: allowed).
    void AddLookOnPermissionLine(Payload payload) override;

    // The face button's icon: a 20 x 20 yellow face.
    static QImage MakeFaceButtonIcon();

protected:
    void OnGameStart() override;
};

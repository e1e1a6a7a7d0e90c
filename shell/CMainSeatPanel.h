#pragma once
// The seat panel of the table: for now its seat-layout words, which the
// application writes at start-up as it does the rule object's. The seats'
// names, portraits and marks come with the panel's own part.
#include "mahjong/rules/CSeatLayout.h"
#include "net/IMainSeatPanel.h"

class CMainSeatPanel : public CSeatLayout, public IMainSeatPanel {
public:
    explicit CMainSeatPanel(IRuleHost &host) : CSeatLayout(host) {}

    void MarkReady(int32_t) override {}
    void OnHandStart() override {}
};

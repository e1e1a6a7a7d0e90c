#pragma once
// A ranking pane, which some game frames have (this game's frame has none:
// its getter answers null). UI thread only.
#include <string>

class IGameRankingView {
public:
    virtual ~IGameRankingView() = default;

    // The "refresh the ranking" command after a hand starts or ends.
    virtual void RefreshRanking() = 0;
    // A copy of the new ranking text (GBK) for the pane to keep.
    virtual void SetRankingText(const std::string &strText) = 0;
};

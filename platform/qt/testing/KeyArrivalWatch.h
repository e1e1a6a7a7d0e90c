#pragma once
// Notes, for each key that reaches the watched widget, a count the test
// keeps (the messages its storm has handled so far), so that a test can say
// how far a storm had gone when the key got in.
#include <QObject>
#include <functional>
#include <vector>

namespace platform::testing {

class KeyArrivalWatch : public QObject {
public:
    // Watches pWidget from now on; readCount is asked at each key.
    KeyArrivalWatch(QObject *pWidget, std::function<int()> readCount);

    const std::vector<int> &GetCountsAtKeys() const { return m_countsAtKeys; }

protected:
    bool eventFilter(QObject *pWatched, QEvent *pEvent) override;

private:
    std::function<int()> m_readCount;
    std::vector<int> m_countsAtKeys;
};

}  // namespace platform::testing

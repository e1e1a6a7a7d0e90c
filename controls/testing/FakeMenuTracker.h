#pragma once
// A menu tracker that answers at once with a chosen command and keeps what
// it was shown: each item of the built menu as text, command, check and
// separator, and the point and flags of the call.
#include "controls/MenuTracker.h"

#include <QString>
#include <cstdint>
#include <vector>

class FakeMenuTracker : public IMenuTracker {
public:
    struct Item {
        QString text;
        uint32_t nCommand = 0;
        bool bSeparator = false;
        bool bChecked = false;
        bool bEnabled = true;
    };

    FakeMenuTracker() { SetMenuTracker(this); }
    ~FakeMenuTracker() override { SetMenuTracker(nullptr); }

    uint32_t Track(QMenu &menu, const QPoint &point, uint32_t nFlags, QWidget *pOwner) override;

    void SetAnswer(uint32_t nCommand) { m_nAnswer = nCommand; }
    const std::vector<Item> &GetItems() const { return m_items; }
    const QPoint &GetPoint() const { return m_point; }
    uint32_t GetFlags() const { return m_nFlags; }
    int GetCallCount() const { return m_nCalls; }

private:
    uint32_t m_nAnswer = 0;
    std::vector<Item> m_items;
    QPoint m_point;
    uint32_t m_nFlags = 0;
    int m_nCalls = 0;
};

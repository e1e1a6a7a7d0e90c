#pragma once
// Test targets that write down what reaches them, and a payload that counts
// its own destruction.
#include "platform/qt/MessageLayer.h"

#include <QPaintEvent>
#include <QWidget>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace platform::testing {

struct CountedPayload : MessagePayload {
    explicit CountedPayload(std::atomic<int> &destroyed) : m_destroyed(destroyed) {}
    ~CountedPayload() override { ++m_destroyed; }
    std::atomic<int> &m_destroyed;
};

// Each entry is "m<message>" for a message and "t<id>" for a timer tick.
class RecordingTarget : public MessageTarget {
public:
    explicit RecordingTarget(QObject *pOwner = nullptr) : MessageTarget(pOwner) {}

    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM, std::unique_ptr<MessagePayload>) override
    {
        m_log.push_back("m" + std::to_string(message));
        m_threads.push_back(std::this_thread::get_id());
        return static_cast<LRESULT>(wParam) * 2;
    }
    void OnTimer(uint32_t nIDEvent) override { m_log.push_back("t" + std::to_string(nIDEvent)); }

    int CountTicks(uint32_t nIDEvent) const
    {
        int n = 0;
        for (const std::string &entry : m_log)
            n += entry == "t" + std::to_string(nIDEvent);
        return n;
    }

    std::vector<std::string> m_log;
    std::vector<std::thread::id> m_threads;
};

// A widget that is also a target; it repaints on every message, as a dialog
// does when it is handed a new text, and counts its paints.
class RecordingWidget : public QWidget, public RecordingTarget {
public:
    explicit RecordingWidget(QWidget *pParent = nullptr) : QWidget(pParent), RecordingTarget(this) {}

    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam,
                      std::unique_ptr<MessagePayload> payload) override
    {
        m_nPaintsAtMessage = m_nPaints;
        update();
        return RecordingTarget::OnMessage(message, wParam, lParam, std::move(payload));
    }
    bool HasRepaintedSinceMessage() const { return !m_log.empty() && m_nPaints > m_nPaintsAtMessage; }

    int m_nPaints = 0;
    int m_nPaintsAtMessage = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++m_nPaints; }
};

}  // namespace platform::testing

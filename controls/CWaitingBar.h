#pragma once
// A busy indicator: six colour cells, the peak cell in the foreground colour
// and its neighbours fading step by step toward the background colour; every
// tick of its timer turns the colours by one cell, so the bright cell runs
// along the bar.
//
// A widget on the UI thread. Its timer (id 1) is a window timer of its own
// message target, so it runs on whatever timer service is installed and,
// inside the registered waiting dialog, keeps ticking through a blocking
// wait. Colours are COLORREF words (0x00BBGGRR).
#include <QWidget>
#include <array>
#include <cstdint>

#include "platform/qt/MessageLayer.h"
#include "platform/qt/SystemColors.h"

class QPainter;

class CWaitingBar : public QWidget, public platform::MessageTarget {
public:
    static constexpr int kCellCount = 6;
    static constexpr uint32_t kTimerId = 1;

    enum class Direction { TowardLower = 0, TowardHigher = 1 };
    enum class Orientation { Vertical = 0, Horizontal = 1 };

    explicit CWaitingBar(QWidget *pParent = nullptr);
    ~CWaitingBar() override;

    void SetColors(platform::COLORREF crForeground, platform::COLORREF crBackground);
    // Kills the timer and starts it again with the period.
    void Start(uint32_t nPeriodMs);
    void Stop();
    // Paints the background and the cells over the whole client area.
    void DrawBar(QPainter &painter) const;

    void SetDirection(Direction eDirection) { m_eDirection = eDirection; }
    void SetOrientation(Orientation eOrientation) { m_eOrientation = eOrientation; }
    const std::array<platform::COLORREF, kCellCount> &GetCells() const { return m_cells; }
    bool IsRunning() const { return m_bRunning; }

    void OnTimer(uint32_t nIDEvent) override;

protected:
    void paintEvent(QPaintEvent *pEvent) override;

private:
    void ComputeCells();
    platform::COLORREF FadeColor(platform::COLORREF cr) const;
    void TurnCells();

    std::array<platform::COLORREF, kCellCount> m_cells{};
    platform::COLORREF m_crForeground = 0;
    platform::COLORREF m_crBackground = 0xFFFFFF;
    Orientation m_eOrientation = Orientation::Horizontal;
    Direction m_eDirection = Direction::TowardHigher;
    int m_nPeak = 3;
    // Per channel (red, green, blue): (foreground - background) / peak,
    // truncated toward zero.
    std::array<int, 3> m_steps{};
    bool m_bRunning = false;
};

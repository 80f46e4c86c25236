#pragma once
// ProgressBar: a progress bar placed on a window for the length of one long
// operation (saving the directory, queuing for a group, importing). The user
// gives it a parent, creates it at pixel coordinates, moves it from 0 to 100
// and destroys it at the end. Releasing the instance leaves the bar alone;
// only DestroyProgBar removes it.
#include <QElapsedTimer>
#include <QPointer>
#include <QProgressBar>
#include <QWidget>

#include <optional>

class ProgressBar
{
public:
    ProgressBar() = default;

    // Vertical bar from the next Create on.
    void SetProgVert(bool vertical) { m_vertical = vertical; }
    bool isVertical() const { return m_vertical; }

    // Creates and shows the bar. A missing Left/Top is 0, a missing Width
    // the parent's width, a missing Height 20. Returns false (and shows
    // nothing) when neither a parent window nor Parent is set.
    bool Create(std::optional<int> Left = std::nullopt, std::optional<int> Top = std::nullopt,
                std::optional<int> Width = std::nullopt, std::optional<int> Height = std::nullopt,
                bool Smooth = false);

    QWidget *Parent() const { return m_parent; }
    void setParent(QWidget *form) { m_parent = form; }

    // The window the bar is a child of when set; takes precedence over Parent.
    QWidget *hWndParent() const { return m_hwndParent; }
    void SethWndParent(QWidget *window) { m_hwndParent = window; }

    void DestroyProgBar();
    void ClearProgBar();
    // Lets pending window events run around the change, so the bar repaints
    // during an operation that does not return to the event loop. A call
    // that would leave the bar where it is returns at once, and a move within
    // kPumpEveryMs of the last turn only sets the value: a long loop calls
    // this for every item, and running the event loop (repaints, deferred
    // file writes) each time would cost more than the work itself. The first
    // move and the move to the end always let the events run.
    void SetProgBarPos(qint32 ProgPos);
    static constexpr int kPumpEveryMs = 40;
    // Lets events run, waits itime milliseconds (scaled by the clock) while
    // still dispatching them, and lets them run again.
    void DelayProgBar(qint16 itime);

    QProgressBar *ProgBarHwnd() const { return m_bar; }
    bool isSmooth() const { return m_smooth; }

private:
    QPointer<QWidget> m_parent;
    QPointer<QWidget> m_hwndParent;
    QPointer<QProgressBar> m_bar;
    bool m_vertical = false;
    bool m_smooth = false;
    // The position the events last ran for; -1 until the first move of a
    // created or cleared bar, which always lets them run.
    int m_pumpedAt = -1;
    QElapsedTimer m_sincePump;
};

#pragma once

#include "base/memory_reuse.h"

#include <QObject>
#include <QTimer>

#include <cstddef>
#include <future>

// Gives the heap's free memory back to the system once large work is over.
// The process keeps its freed large blocks for the next one (a page's fade
// picture), and reading or saving thousands of notes leaves hundreds of MB
// of them behind. So after work on the worker pool, once the interface has
// had no input for a moment and the pool is idle, a heap holding much free
// memory gives it all back, unless the process has grown by less than that
// since it last did. Page switches alone never do it: what they free is
// reused.
class IdleMemoryReturn : public QObject {
    Q_OBJECT
public:
    // How long the interface must have had no input after the work.
    static constexpr int kQuietMs = 1000;
    // Free memory worth giving back, and growth since the last return that
    // makes it worth another: more than the heap keeps at its top for the
    // pictures of page switches.
    static constexpr std::size_t kWorthReturning = zq::kFreeTopKept;

    // The process's one, owned by the application object; made on the first
    // call, which needs the application object.
    static IdleMemoryReturn *install();
    ~IdleMemoryReturn() override;

    // How many times memory was given back; waits for the last to end.
    int returns();
    void setQuietMsForTests(int ms) { m_quiet.setInterval(ms); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit IdleMemoryReturn(QObject *parent);
    // Large work ended: waits for a quiet moment.
    void workEnded();
    void quietFor();

    QTimer m_quiet;
    bool m_watching = false;
    int m_returns = 0;
    // The return under way, which gives the process's size after it.
    std::future<std::size_t> m_returning;
    std::size_t m_residentAfterReturn = 0;
};

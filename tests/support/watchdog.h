#pragma once

#include <QTest>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

// Ends the test program when what it guards takes longer than it may: a call that blocks (a FIFO opened
// for reading, a box that nobody answers) fails in seconds instead of at the limit of ctest.
class Watchdog {
public:
    explicit Watchdog(std::chrono::milliseconds limit, const char *what)
        : m_what(what), m_limit(limit), m_thread([this] { watch(); })
    {
    }
    ~Watchdog()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_ended = true;
        }
        m_changed.notify_one();
        m_thread.join();
    }
    Watchdog(const Watchdog &) = delete;
    Watchdog &operator=(const Watchdog &) = delete;

private:
    void watch()
    {
        std::unique_lock lock(m_mutex);
        if (m_changed.wait_for(lock, m_limit, [this] { return m_ended; }))
            return;
        // The thread that hangs cannot report: say it here, as QtTest would, and end.
        const char *tag = QTest::currentDataTag();
        std::fprintf(stderr, "FAIL!  : %s: %s(%s) %s took more than %lld ms\n", QTest::currentAppName(),
                     QTest::currentTestFunction(), tag ? tag : "", m_what, static_cast<long long>(m_limit.count()));
        std::fflush(stderr);
        std::_Exit(1);
    }

    const char *m_what;
    std::chrono::milliseconds m_limit;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_ended = false;
    std::thread m_thread; // last: it starts watching once everything above is there
};

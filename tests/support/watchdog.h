#pragma once

// Ends the test process when a step that must not block has not returned in time, so a
// regression that hangs (a read from a FIFO that never gets a writer, a device that never
// ends) fails the suite with a message instead of stopping it.
#include <csignal>
#include <cstring>
#include <unistd.h>

class Watchdog {
public:
    explicit Watchdog(unsigned seconds) {
        std::signal(SIGALRM, &Watchdog::expired);
        ::alarm(seconds);
    }
    ~Watchdog() { ::alarm(0); }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    static void expired(int) {
        const char text[] = "FAIL: a step that must not block did not return in time\n";
        [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, text, sizeof text - 1);
        ::_exit(3);
    }
};

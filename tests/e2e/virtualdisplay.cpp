/*
 * Runs Xvfb as a child process and learns from it, through a pipe, which display it opened.
 * start() forks and executes the server, then waits for the number; if none arrives it calls
 * stop() and builds its error from the wait status and the server's log. The destructor calls
 * stop() too, and server, which is -1 while there is no child, keeps a second call from doing
 * anything.
 */
#include "virtualdisplay.h"

#include <QDeadlineTimer>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int startTimeoutMs = 20000;
constexpr int stopTimeoutMs = 5000;
constexpr int reapIntervalUs = 10000;
// What the child exits with when Xvfb cannot be executed at all.
constexpr int notExecutable = 127;

// Waits until the child has ended or the deadline has passed; true when it
// has ended, with its wait status in status.
bool reap(pid_t child, QDeadlineTimer deadline, int* status)
{
    for (;;) {
        // With WNOHANG, waitpid returns 0 while the child still runs, so the loop goes on to the
        // deadline check.
        const pid_t ended = waitpid(child, status, WNOHANG);
        if (ended == child)
            return true;
        // An error such as ECHILD means there is nothing left to wait for; status then keeps the
        // value the caller gave it.
        if (ended < 0 && errno != EINTR)
            return true;
        if (deadline.hasExpired())
            return false;
        usleep(reapIntervalUs);
    }
}

// Reads what Xvfb writes to the -displayfd pipe: the display number and a
// newline, or nothing when it fails.
QByteArray readDisplayNumber(int pipe, QDeadlineTimer deadline)
{
    QByteArray number;
    while (!number.endsWith('\n')) {
        pollfd readable{pipe, POLLIN, 0};
        const int ready = poll(&readable, 1, static_cast<int>(deadline.remainingTime()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        char buffer[32];
        const ssize_t got = read(pipe, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        // Zero bytes mean that every write end is closed, so the server has gone without finishing
        // its line.
        if (got <= 0)
            break;
        number.append(buffer, got);
    }
    return number.trimmed();
}

} // namespace

VirtualDisplay::~VirtualDisplay()
{
    stop();
}

bool VirtualDisplay::start(QString* error)
{
    if (!log.open()) {
        *error = QStringLiteral("cannot create a log file for Xvfb: %1").arg(log.errorString());
        return false;
    }
    int displayPipe[2];
    // Close-on-exec keeps both ends out of programs this process starts; the child lifts it again
    // for the write end alone.
    if (pipe2(displayPipe, O_CLOEXEC) != 0) {
        *error = QStringLiteral("cannot create a pipe for Xvfb: %1").arg(qt_error_string(errno));
        return false;
    }
    // Everything the child needs is prepared here: between fork and exec
    // only async-signal-safe calls are allowed.
    const QByteArray displayFd = QByteArray::number(displayPipe[1]);
    const int logFd = log.handle();
    const int devNull = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const pid_t parent = getpid();

    server = fork();
    if (server == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl took effect, no signal would ever come; the changed
        // parent id reveals that.
        if (getppid() != parent)
            _exit(1);
        // Descriptors made by dup2 do not inherit close-on-exec, so these three stay open in Xvfb.
        dup2(devNull, STDIN_FILENO);
        dup2(logFd, STDOUT_FILENO);
        dup2(logFd, STDERR_FILENO);
        fcntl(displayPipe[1], F_SETFD, 0);
        execlp("Xvfb", "Xvfb", "-displayfd", displayFd.constData(), "-screen", "0", "1024x768x24",
               "-nolisten", "tcp", "-noreset", "-br", static_cast<char*>(nullptr));
        // Reached only when exec fails. _exit skips the exit handlers and buffers copied from the
        // parent.
        _exit(notExecutable);
    }
    close(devNull);
    // While the parent held this end, a server that died early would never cause end of file, and
    // the read would last the full timeout.
    close(displayPipe[1]);
    if (server < 0) {
        close(displayPipe[0]);
        *error = QStringLiteral("cannot fork for Xvfb: %1").arg(qt_error_string(errno));
        return false;
    }

    const QByteArray number = readDisplayNumber(displayPipe[0], QDeadlineTimer(startTimeoutMs));
    close(displayPipe[0]);
    if (!number.isEmpty()) {
        displayName = ':' + number;
        return true;
    }

    // Stopping first yields the exit status and lets the server finish writing before its log is
    // read.
    const int status = stop();
    log.seek(0);
    const QString output = QString::fromLocal8Bit(log.readAll()).trimmed();
    if (WIFEXITED(status) && WEXITSTATUS(status) == notExecutable)
        *error = QStringLiteral("cannot run Xvfb; is the package xvfb installed?");
    else
        *error = QStringLiteral("Xvfb did not open a display within %1 s; it said:\n%2")
                     .arg(startTimeoutMs / 1000)
                     .arg(output);
    return false;
}

int VirtualDisplay::stop()
{
    int status = 0;
    // Must come before kill(), for which a pid of -1 means every process it may signal and 0 the
    // whole process group.
    if (server <= 0)
        return status;
    kill(server, SIGTERM);
    if (!reap(server, QDeadlineTimer(stopTimeoutMs), &status)) {
        kill(server, SIGKILL);
        // This wait can block without a deadline, since SIGKILL can be neither caught nor ignored.
        waitpid(server, &status, 0);
    }
    server = -1;
    return status;
}

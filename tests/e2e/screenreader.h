#ifndef SCREENREADER_H
#define SCREENREADER_H

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <atomic>
#include <mutex>
#include <thread>

class Session;

// Orca on the session's desktop, speaking to no speech server: what it
// would say shows in its debug log as "SPEECH OUTPUT: '...'" lines, which
// this reads as it goes. Braille is off in its preferences: with no display
// to drive, its initialisation has been seen to stop Orca in its tracks.
//
// Orca writes its debug log through a buffer, except to a terminal, where it
// writes line by line; so the log goes to a pseudo-terminal of this process.
// A thread of this object's own reads it as it comes: Orca logs every event
// at length, and stops in the middle of a write once the terminal is full,
// unable to answer the keys it listens to, which then reach the program
// late. This process, waiting on a tool or on the accessibility bus, would
// not read it in time.
class ScreenReader
{
public:
    explicit ScreenReader(const Session& session);
    ~ScreenReader();
    ScreenReader(const ScreenReader&) = delete;
    ScreenReader& operator=(const ScreenReader&) = delete;

    // Starts Orca and waits until it announces itself; false, with the
    // reason in error, when it does not.
    bool start(QString* error);
    // Ends Orca by its process id and waits until it has said goodbye and
    // ended; false, with the reason in error, when it does not end cleanly.
    bool stop(QString* error);

    // Everything Orca has spoken so far, one utterance to an entry, in order.
    QStringList spoken();
    // Its debug log so far.
    QByteArray log();

private:
    bool openLog(QString* error);
    // Runs in the thread until stopping is set.
    void drainLog();
    void stopDraining();
    void readLog();

    const Session& session;
    QTemporaryDir preferences;
    QProcess orca;
    // The pseudo-terminal's two sides: the one read here, and the one Orca
    // writes to, by its path.
    int terminal = -1;
    int terminalSide = -1;
    QString terminalPath;
    std::thread drainer;
    std::atomic<bool> stopping = false;
    // What the thread has read and readLog() has not taken yet.
    std::mutex drainedMutex;
    QByteArray drained;
    QByteArray logged;
    // How much of the log has been read for utterances.
    qsizetype parsed = 0;
    QStringList utterances;
};

#endif // SCREENREADER_H

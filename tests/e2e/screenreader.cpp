#include "screenreader.h"

#include "session.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

constexpr int timeoutMs = 20000;
// How long Orca may take to log that SIGTERM reached it.
constexpr int resignalMs = 1000;
// What Orca says when it starts and when it ends.
const QString greeting = QStringLiteral("Screen reader on.");
const QString goodbye = QStringLiteral("Screen reader off.");
// What Orca logs first when a signal ends it.
const QByteArray shutdownLogged = "ORCA: Shutting down and exiting due to signal";

// Speech on, braille and sounds off, and no speech server: Orca's client of
// speech-dispatcher would start the server, which would outlive the test.
// The log tells what Orca says all the same. Key echo is off: it speaks the
// name of every key pressed, which tells nothing of the program and would
// crowd what Orca says of it.
const QByteArray userSettings = R"({
    "general": {
        "enableSpeech": true,
        "speechServerFactory": "",
        "enableBraille": false,
        "enableBrailleMonitor": false,
        "enableSound": false,
        "enableKeyEcho": false
    },
    "pronunciations": {},
    "keybindings": {},
    "profiles": {"default": {"profile": ["Default", "default"], "pronunciations": {}, "keybindings": {}}}
}
)";

// A line of the log such as
//   12:34:56.789012 - SPEECH OUTPUT: 'Analyze push button.'{'established': False}
// in which Orca quotes the utterance as it is, quotes included, and follows
// it with the voice, if any.
const QRegularExpression utterance(QStringLiteral(R"(SPEECH OUTPUT: '(.*)'(?: voice=\w+)? ?(?:\{.*\}|None)$)"));

} // namespace

ScreenReader::ScreenReader(const Session& session)
    : session(session)
{
    tieToThisProcess(orca);
    orca.setProcessChannelMode(QProcess::MergedChannels);
}

ScreenReader::~ScreenReader()
{
    if (orca.state() != QProcess::NotRunning) {
        QString ignored;
        stop(&ignored);
    }
    stopDraining();
    for (const int fd : {terminal, terminalSide})
        if (fd >= 0)
            ::close(fd);
}

bool ScreenReader::openLog(QString* error)
{
    terminal = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char path[128];
    if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0 || ptsname_r(terminal, path, sizeof path) != 0
        || fcntl(terminal, F_SETFL, O_NONBLOCK) != 0) {
        *error = QStringLiteral("cannot open a pseudo-terminal for Orca's log: %1").arg(qt_error_string(errno));
        return false;
    }
    // Held open here, so that the terminal stays up however Orca opens and
    // closes it; raw, so that the log reads as written.
    terminalSide = ::open(path, O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios mode;
    if (terminalSide < 0 || tcgetattr(terminalSide, &mode) != 0) {
        *error = QStringLiteral("cannot open the pseudo-terminal %1: %2").arg(path, qt_error_string(errno));
        return false;
    }
    cfmakeraw(&mode);
    tcsetattr(terminalSide, TCSANOW, &mode);
    terminalPath = QString::fromLocal8Bit(path);
    drainer = std::thread(&ScreenReader::drainLog, this);
    return true;
}

void ScreenReader::drainLog()
{
    // Wakes now and then to see whether it is to stop.
    constexpr int checkMs = 50;
    pollfd readable{terminal, POLLIN, 0};
    char buffer[65536];
    while (!stopping) {
        if (poll(&readable, 1, checkMs) <= 0)
            continue;
        ssize_t count;
        while ((count = ::read(terminal, buffer, sizeof buffer)) > 0) {
            const std::lock_guard lock(drainedMutex);
            drained.append(buffer, count);
        }
    }
}

void ScreenReader::stopDraining()
{
    if (!drainer.joinable())
        return;
    stopping = true;
    drainer.join();
}

bool ScreenReader::start(QString* error)
{
    if (!preferences.isValid()) {
        *error = QStringLiteral("cannot create a folder for Orca's preferences: %1").arg(preferences.errorString());
        return false;
    }
    QFile settings(preferences.filePath(QStringLiteral("user-settings.conf")));
    if (!settings.open(QIODevice::WriteOnly) || settings.write(userSettings) != userSettings.size()) {
        *error = QStringLiteral("cannot write %1: %2").arg(settings.fileName(), settings.errorString());
        return false;
    }
    settings.close();
    if (!openLog(error))
        return false;

    QProcessEnvironment environment = session.clientEnvironment();
    // Orca speaks in the language of its locale.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    environment.remove(QStringLiteral("LANGUAGE"));
    orca.setProcessEnvironment(environment);
    orca.start(QStringLiteral("orca"),
        {QStringLiteral("--user-prefs"), preferences.path(), QStringLiteral("--enable"), QStringLiteral("speech"),
            QStringLiteral("--debug-file"), terminalPath});
    if (!orca.waitForStarted()) {
        *error = QStringLiteral("cannot run orca (%1); is the package orca installed?").arg(orca.errorString());
        return false;
    }
    const bool greeted = QTest::qWaitFor(
        [&] { return orca.state() == QProcess::NotRunning || spoken().contains(greeting); }, timeoutMs);
    if (orca.state() == QProcess::NotRunning) {
        // Such as when another Orca of this user runs: it would not start.
        *error = QStringLiteral("orca ended at start with exit code %1: %2")
                     .arg(orca.exitCode())
                     .arg(QString::fromLocal8Bit(orca.readAll()).trimmed());
        return false;
    }
    if (!greeted) {
        *error = QStringLiteral("orca did not say \"%1\" within %2 s").arg(greeting).arg(timeoutMs / 1000);
        return false;
    }
    return true;
}

bool ScreenReader::stop(QString* error)
{
    // Orca runs its handler of SIGTERM where it finds it pending. That may be
    // in the middle of a write to its log, where the handler's own first
    // write fails and the signal is lost; so the signal goes again until Orca
    // logs that it is ending. The log is read meanwhile, as Orca keeps
    // writing it.
    const QDeadlineTimer deadline(timeoutMs);
    const auto ending = [&] {
        readLog();
        return orca.state() == QProcess::NotRunning || logged.contains(shutdownLogged);
    };
    orca.terminate();
    while (!QTest::qWaitFor(ending, resignalMs) && !deadline.hasExpired()) {
        qInfo("orca lost SIGTERM; sending it again");
        orca.terminate();
    }
    const bool ended = QTest::qWaitFor(
        [&] {
            readLog();
            return orca.state() == QProcess::NotRunning;
        },
        int(deadline.remainingTime()));
    if (!ended) {
        orca.kill();
        orca.waitForFinished();
        *error = QStringLiteral("orca did not end within %1 s of SIGTERM").arg(timeoutMs / 1000);
        return false;
    }
    if (!spoken().contains(goodbye)) {
        *error = QStringLiteral("orca ended without saying \"%1\"").arg(goodbye);
        return false;
    }
    if (orca.exitStatus() != QProcess::NormalExit || orca.exitCode() != 0) {
        *error = QStringLiteral("orca ended with exit code %1: %2")
                     .arg(orca.exitCode())
                     .arg(QString::fromLocal8Bit(orca.readAll()).trimmed());
        return false;
    }
    return true;
}

void ScreenReader::readLog()
{
    {
        const std::lock_guard lock(drainedMutex);
        logged.append(drained);
        drained.clear();
    }
    // Utterances come from whole lines alone.
    const qsizetype end = logged.lastIndexOf('\n') + 1;
    for (const QByteArray& line : logged.mid(parsed, end - parsed).split('\n')) {
        const QRegularExpressionMatch match = utterance.match(QString::fromUtf8(line));
        if (match.hasMatch())
            utterances += match.captured(1);
    }
    parsed = end;
}

QStringList ScreenReader::spoken()
{
    readLog();
    return utterances;
}

QByteArray ScreenReader::log()
{
    readLog();
    return logged;
}

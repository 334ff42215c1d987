/*
 * Starts a program, finds its window, moves it to a fixed place and then grabs it or sends it
 * mouse input through runs of xdotool. open() has to succeed first: it leaves behind windowId, by
 * which the tool addresses the window, and area, which turns positions in the window into
 * positions on the screen. Only placing refreshes area, so clicks, drags and screenshots count on
 * the window staying where it was put. Failures come back as false with a text in error, which
 * must not be null.
 */
#include "applicationwindow.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QHash>
#include <QPixmap>
#include <QScreen>
#include <QTest>

#include <csignal>
#include <sys/prctl.h>

namespace {

const QString windowTitle = QStringLiteral("Orvetta Position");
constexpr int windowTimeoutMs = 20000;
constexpr int toolTimeoutMs = 20000;
constexpr int pollIntervalMs = 20;
constexpr int dragSteps = 12;
// Where the window is moved to, as a window manager would place it: away
// from the screen's corner, so that window and screen coordinates differ.
constexpr QPoint placement(137, 91);

// A tool that could not start, hung or crashed leaves ran false and fills problem; one that ended
// with a code other than 0 has ran true and problem filled as well. Callers for whom such a code
// is normal test ran, the others test problem.
struct ToolRun
{
    bool ran = false;
    int exitCode = -1;
    QByteArray output;
    QString problem;
};

ToolRun runXdotool(const QStringList& arguments)
{
    ToolRun run;
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    const QString command = QStringLiteral("xdotool ") + arguments.join(QLatin1Char(' '));
    if (!tool.waitForStarted()) {
        run.problem = QStringLiteral("cannot run xdotool (%1); is the package xdotool installed?")
                          .arg(tool.errorString());
        return run;
    }
    if (!tool.waitForFinished(toolTimeoutMs)) {
        tool.kill();
        tool.waitForFinished();
        run.problem = command + QStringLiteral(" did not finish");
        return run;
    }
    run.ran = tool.exitStatus() == QProcess::NormalExit;
    run.exitCode = tool.exitCode();
    run.output = tool.readAllStandardOutput();
    if (!run.ran || run.exitCode != 0)
        run.problem = QStringLiteral("%1 failed: %2")
                          .arg(command, QString::fromLocal8Bit(tool.readAllStandardError()).trimmed());
    return run;
}

// The screen's pixels in area, or the whole screen for an empty area.
QImage grabScreen(const QRect& area)
{
    const QPixmap shot = area.isEmpty()
        ? QGuiApplication::primaryScreen()->grabWindow(0)
        : QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    // ButtonColumn reads scan lines as QRgb, which needs 32 bits to a pixel whatever the screen's
    // depth.
    return shot.toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

ApplicationWindow::ApplicationWindow(const QString& program)
{
    process.setProgram(program);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    // Should this process be killed outright, the program goes with it.
    process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

ApplicationWindow::~ApplicationWindow()
{
    if (process.state() == QProcess::NotRunning)
        return;
    // SIGTERM lets the program close by itself; SIGKILL follows when it has not ended within the
    // default wait of 30 seconds.
    process.terminate();
    if (!process.waitForFinished()) {
        process.kill();
        process.waitForFinished();
    }
}

bool ApplicationWindow::open(QString* error)
{
    process.start();
    if (!process.waitForStarted()) {
        *error = QStringLiteral("cannot start %1: %2").arg(process.program(), process.errorString());
        return false;
    }
    return findWindow(error) && place(error);
}

// The program's one visible window with the title; the title alone could
// match a stale window of another program on the same display.
bool ApplicationWindow::findWindow(QString* error)
{
    // With --all, process id and title must both match, where either could otherwise do; the
    // anchors keep out titles that merely contain the wanted one.
    const QStringList search{QStringLiteral("search"), QStringLiteral("--all"),
                             QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                             QString::number(process.processId()), QStringLiteral("--name"),
                             QLatin1Char('^') + windowTitle + QLatin1Char('$')};
    const QDeadlineTimer deadline(windowTimeoutMs);
    for (;;) {
        if (process.state() == QProcess::NotRunning) {
            *error = QStringLiteral("%1 ended before it showed a window (exit code %2)")
                         .arg(process.program())
                         .arg(process.exitCode());
            return false;
        }
        // xdotool exits with 1 as long as it finds nothing.
        const ToolRun found = runXdotool(search);
        if (!found.ran) {
            *error = found.problem;
            return false;
        }
        // Splitting empty output still gives one empty entry, so first() is valid but has to be
        // tested for emptiness; two ids on two lines give two entries.
        const QList<QByteArray> ids = found.output.trimmed().split('\n');
        if (found.exitCode == 0 && ids.size() > 1) {
            *error = QStringLiteral("%1 shows %2 windows titled \"%3\", not one")
                         .arg(process.program())
                         .arg(ids.size())
                         .arg(windowTitle);
            return false;
        }
        if (found.exitCode == 0 && !ids.first().isEmpty()) {
            windowId = ids.first();
            return true;
        }
        if (deadline.hasExpired()) {
            *error = QStringLiteral("no window titled \"%1\" showed within %2 s")
                         .arg(windowTitle)
                         .arg(windowTimeoutMs / 1000);
            return false;
        }
        // Unlike a plain sleep, qWait() runs the event loop, through which process learns that the
        // program has ended; the check of state() above depends on it.
        QTest::qWait(pollIntervalMs);
    }
}

bool ApplicationWindow::place(QString* error)
{
    const ToolRun move = runXdotool({QStringLiteral("windowmove"), QString::fromLatin1(windowId),
                                     QString::number(placement.x()), QString::number(placement.y())});
    if (!move.problem.isEmpty()) {
        *error = move.problem;
        return false;
    }
    // The move is sent without --sync, so the tool may return before the window has moved; the
    // position is therefore read until it matches.
    const QDeadlineTimer deadline(windowTimeoutMs);
    while (readGeometry(error)) {
        if (area.topLeft() == placement)
            return true;
        if (deadline.hasExpired()) {
            *error = QStringLiteral("the window stays at (%1, %2) instead of moving to (%3, %4)")
                         .arg(area.x())
                         .arg(area.y())
                         .arg(placement.x())
                         .arg(placement.y());
            return false;
        }
        QTest::qWait(pollIntervalMs);
    }
    return false;
}

bool ApplicationWindow::readGeometry(QString* error)
{
    const ToolRun geometry = runXdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"),
                                         QString::fromLatin1(windowId)});
    if (!geometry.problem.isEmpty()) {
        *error = geometry.problem;
        return false;
    }
    // Lines such as "X=212", "WIDTH=600".
    QHash<QByteArray, int> values;
    for (const QByteArray& line : geometry.output.split('\n')) {
        // For "WIDTH=600" equals is 5, which gives the key WIDTH and the value 600; the empty
        // piece after the last newline gives -1 and is skipped.
        const qsizetype equals = line.indexOf('=');
        if (equals > 0)
            values.insert(line.left(equals), line.mid(equals + 1).toInt());
    }
    area = QRect(values.value("X"), values.value("Y"), values.value("WIDTH"), values.value("HEIGHT"));
    // A missing WIDTH or HEIGHT reads as 0 and makes the rectangle empty, so such output is
    // reported here.
    if (area.isEmpty()) {
        *error = QStringLiteral("xdotool gave no geometry for the window: %1")
                     .arg(QString::fromLocal8Bit(geometry.output));
        return false;
    }
    return true;
}

QImage ApplicationWindow::screenshot() const
{
    return grabScreen(area);
}

QImage ApplicationWindow::screen()
{
    return grabScreen(QRect());
}

QStringList ApplicationWindow::moveTo(QPoint at) const
{
    // With the window at (137, 91), the position (10, 20) in it becomes (147, 111) on the screen.
    const QPoint onScreen = area.topLeft() + at;
    return {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(onScreen.x()),
            QString::number(onScreen.y())};
}

bool ApplicationWindow::click(QPoint at, QString* error)
{
    const ToolRun run = runXdotool(moveTo(at) + QStringList{QStringLiteral("click"), QStringLiteral("1")});
    *error = run.problem;
    return run.problem.isEmpty();
}

bool ApplicationWindow::drag(QPoint from, QPoint to, QString* error)
{
    QStringList steps = moveTo(from) + QStringList{QStringLiteral("mousedown"), QStringLiteral("1")};
    // Multiplying before dividing keeps rounding errors from adding up: over 100 pixels the first
    // stop is 8.33, rounded to 8, and the twelfth is exactly 100, whereas twelve steps of 8 would
    // end at 96.
    for (int step = 1; step <= dragSteps; ++step)
        steps += moveTo(from + (to - from) * step / dragSteps);
    steps += QStringList{QStringLiteral("mouseup"), QStringLiteral("1")};
    const ToolRun run = runXdotool(steps);
    *error = run.problem;
    return run.problem.isEmpty();
}

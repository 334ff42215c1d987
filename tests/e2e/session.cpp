#include "session.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSize>

#include <csignal>
#include <sys/prctl.h>

namespace {

constexpr int startTimeoutMs = 20000;
constexpr int toolTimeoutMs = 20000;
constexpr int pollIntervalMs = 20;
// Room for the window at scale 2 away from the screen's corner, and for
// weston's output at scale 2 with a strip beside it (see tst_Desktop::enter).
const QString screenSize = QStringLiteral("1800x1300x24");
// Weston's output in logical pixels: larger than the window, so that the
// pointer can be parked beside it.
constexpr QSize outputLogicalSize(800, 600);
const QString westonSocket = QStringLiteral("orvetta-e2e");
constexpr QRgb westonBackground = 0xff204060;

const QString homeFolder = QStringLiteral("home");

QString output(QProcess& process)
{
    return QString::fromLocal8Bit(process.readAll()).trimmed();
}

// The first line a server writes to its standard output once it is ready,
// such as its address; empty when it writes none in time.
QByteArray firstLine(QProcess& server)
{
    const QDeadlineTimer deadline(startTimeoutMs);
    QByteArray line;
    while (!line.endsWith('\n') && server.waitForReadyRead(deadline.remainingTime()))
        line += server.readAllStandardOutput();
    return line.endsWith('\n') ? line.trimmed() : QByteArray();
}

} // namespace

void tieToThisProcess(QProcess& process)
{
    process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

bool runTool(const QString& tool, const QStringList& arguments, QByteArray* output, QString* error)
{
    QProcess process;
    process.start(tool, arguments);
    const QString command = tool + QLatin1Char(' ') + arguments.join(QLatin1Char(' '));
    if (!process.waitForStarted()) {
        *error = QStringLiteral("cannot run %1 (%2); is it installed?").arg(tool, process.errorString());
        return false;
    }
    if (!process.waitForFinished(toolTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        *error = QStringLiteral("%1 did not finish within %2 s").arg(command).arg(toolTimeoutMs / 1000);
        return false;
    }
    if (output)
        *output = process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = QStringLiteral("%1 failed: %2")
                     .arg(command, QString::fromLocal8Bit(process.readAllStandardError()).trimmed());
        return false;
    }
    return true;
}

Session::Session(const Options& options)
    : chosen(options)
{
    for (QProcess* server : {&xvfb, &bus, &weston})
        tieToThisProcess(*server);
    weston.setProcessChannelMode(QProcess::MergedChannels);
}

Session::~Session()
{
    // Weston first, as it is a client of the others; the services that the
    // bus started end with it.
    for (QProcess* server : {&weston, &bus, &xvfb}) {
        server->terminate();
        server->waitForFinished();
    }
}

QString Session::name() const
{
    return QStringLiteral("%1-scale-%2%3")
        .arg(chosen.wayland ? QStringLiteral("wayland") : QStringLiteral("x11"))
        .arg(chosen.scale)
        .arg(chosen.reverse ? QStringLiteral("-reverse") : QString());
}

QRgb Session::background() const
{
    return chosen.wayland ? westonBackground : qRgb(0, 0, 0);
}

QSize Session::outputSize() const
{
    return outputLogicalSize * chosen.scale;
}

bool Session::start(QString* error)
{
    if (!runtimeDir.isValid()) {
        *error = QStringLiteral("cannot create a runtime folder: %1").arg(runtimeDir.errorString());
        return false;
    }
    if (!QDir(runtimeDir.path()).mkdir(homeFolder)) {
        *error = QStringLiteral("cannot create a home folder in %1").arg(runtimeDir.path());
        return false;
    }
    if (!startXvfb(error) || !startBus(error) || (chosen.wayland && !startWeston(error)))
        return false;
    qputenv("DISPLAY", display);
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir.path()));
    qputenv("DBUS_SESSION_BUS_ADDRESS", busAddress);
    // The accessibility bus is the one the session bus tells.
    qunsetenv("AT_SPI_BUS_ADDRESS");
    // This process reads the screen pixel for pixel, whatever the case's scale.
    qunsetenv("QT_SCALE_FACTOR");
    return true;
}

bool Session::startXvfb(QString* error)
{
    // With -displayfd the server picks a free display and writes its number
    // once it accepts clients.
    xvfb.start(QStringLiteral("Xvfb"),
        {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"), screenSize,
            QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset"), QStringLiteral("-br")});
    const QByteArray number = firstLine(xvfb);
    if (!number.isEmpty()) {
        display = ':' + number;
        return true;
    }
    if (xvfb.error() == QProcess::FailedToStart)
        *error = QStringLiteral("cannot run Xvfb (%1); is the package xvfb installed?").arg(xvfb.errorString());
    else
        *error = QStringLiteral("Xvfb opened no display within %1 s: %2")
                     .arg(startTimeoutMs / 1000)
                     .arg(QString::fromLocal8Bit(xvfb.readAllStandardError()).trimmed());
    return false;
}

// A session bus of the session's own, as dbus-run-session starts one: the
// services it starts on demand, the accessibility bus among them, see the
// session's displays and home.
bool Session::startBus(QString* error)
{
    const QString log = runtimeDir.filePath(QStringLiteral("session-bus.log"));
    bus.setProcessEnvironment(clientEnvironment());
    bus.setStandardErrorFile(log);
    bus.start(QStringLiteral("dbus-daemon"),
        {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
            QStringLiteral("--address=unix:dir=") + runtimeDir.path(), QStringLiteral("--print-address=1")});
    busAddress = firstLine(bus);
    if (!busAddress.isEmpty())
        return true;
    if (bus.error() == QProcess::FailedToStart) {
        *error = QStringLiteral("cannot run dbus-daemon (%1); is the package dbus-daemon installed?")
                     .arg(bus.errorString());
    } else {
        QFile messages(log);
        messages.open(QIODevice::ReadOnly);
        *error = QStringLiteral("dbus-daemon told no address within %1 s: %2")
                     .arg(startTimeoutMs / 1000)
                     .arg(QString::fromLocal8Bit(messages.readAll()).trimmed());
    }
    return false;
}

bool Session::startWeston(QString* error)
{
    // A plain background of a colour no window has, no panel, no on-screen
    // keyboard, and no locking of the idle screen. Nor does anything fade:
    // the output would fade in for a second at start, and a closed window
    // fade out for a second, keeping the focus from the window below it.
    const QString configPath = runtimeDir.filePath(QStringLiteral("weston.ini"));
    QFile config(configPath);
    if (!config.open(QIODevice::WriteOnly)
        || config.write(QStringLiteral("[core]\nidle-time=0\n"
                                       "[shell]\nbackground-color=0x%1\npanel-position=none\n"
                                       "startup-animation=none\nclose-animation=none\n"
                                       "[input-method]\npath=\n")
                            .arg(westonBackground, 8, 16, QLatin1Char('0'))
                            .toLatin1())
            < 0) {
        *error = QStringLiteral("cannot write %1: %2").arg(configPath, config.errorString());
        return false;
    }
    config.close();

    weston.setProcessEnvironment(clientEnvironment());
    weston.start(QStringLiteral("weston"),
        {QStringLiteral("--backend=x11-backend.so"), QStringLiteral("--use-pixman"),
            QStringLiteral("--socket=") + westonSocket, QStringLiteral("--width=%1").arg(outputLogicalSize.width()),
            QStringLiteral("--height=%1").arg(outputLogicalSize.height()),
            QStringLiteral("--scale=%1").arg(chosen.scale), QStringLiteral("--config=") + configPath});
    if (!weston.waitForStarted()) {
        *error = QStringLiteral("cannot run weston (%1); is the package weston installed?").arg(weston.errorString());
        return false;
    }
    // Clients can connect once the socket is there.
    const QString socket = runtimeDir.filePath(westonSocket);
    const QDeadlineTimer deadline(startTimeoutMs);
    while (!QFileInfo::exists(socket)) {
        if (weston.waitForFinished(pollIntervalMs)) {
            *error = QStringLiteral("weston ended at start: %1").arg(output(weston));
            return false;
        }
        if (deadline.hasExpired()) {
            *error = QStringLiteral("weston opened no socket within %1 s: %2")
                         .arg(startTimeoutMs / 1000)
                         .arg(output(weston));
            return false;
        }
    }
    return true;
}

QProcessEnvironment Session::clientEnvironment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* inherited : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "QT_SCALE_FACTOR",
             "QT_SCREEN_SCALE_FACTORS", "QT_ENABLE_HIGHDPI_SCALING", "XDG_SESSION_TYPE", "DBUS_SESSION_BUS_ADDRESS",
             "AT_SPI_BUS_ADDRESS", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        environment.remove(QString::fromLatin1(inherited));
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir.path());
    environment.insert(QStringLiteral("HOME"), runtimeDir.filePath(homeFolder));
    if (!busAddress.isEmpty())
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromLatin1(busAddress));
    // Settings live in memory, not in a dconf database of the home.
    environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
    return environment;
}

void Session::launch(QProcess& process, const QString& program, QStringList arguments, const QString& outputFile) const
{
    QProcessEnvironment environment = clientEnvironment();
    // Qt opens its accessibility tree to the bus once a screen reader runs;
    // this opens it from the start.
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    // As a desktop session tells it; Qt then picks its platform plugin itself.
    if (chosen.wayland) {
        environment.remove(QStringLiteral("DISPLAY"));
        environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
        environment.insert(QStringLiteral("WAYLAND_DISPLAY"), westonSocket);
        // The window is its contents alone, without the title bar that Qt
        // would draw on a compositor that draws none.
        environment.insert(QStringLiteral("QT_WAYLAND_DISABLE_WINDOWDECORATION"), QStringLiteral("1"));
        // The protocol log tells the app id and the title the window asks for.
        // It goes to a file, which takes it however fast it comes: a pipe,
        // read only when this process is not waiting on the program through
        // the accessibility bus, fills as keys are typed, and the program
        // stops in the middle of a write to it, unable to answer.
        environment.insert(QStringLiteral("WAYLAND_DEBUG"), QStringLiteral("1"));
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.setStandardOutputFile(outputFile.isEmpty() ? QProcess::nullDevice() : outputFile);
    } else {
        environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("x11"));
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(chosen.scale));
        process.setProcessChannelMode(QProcess::ForwardedChannels);
    }
    if (chosen.reverse)
        arguments += QStringLiteral("-reverse");
    process.setProcessEnvironment(environment);
    tieToThisProcess(process);
    process.start(program, arguments);
}

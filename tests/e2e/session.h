#ifndef SESSION_H
#define SESSION_H

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The desktop that one case runs on, private to this process: an Xvfb, and
// for Wayland a weston nested in it, whose output shows as a window of the
// Xvfb, and a session bus, on which the accessibility bus starts. Either way
// the screen is read, and the mouse and keyboard worked, on the Xvfb. The
// servers go down with this process, however it ends.
class Session
{
public:
    struct Options
    {
        bool wayland = false;
        // QT_SCALE_FACTOR on X11, weston's output scale on Wayland.
        qreal scale = 1;
        // Qt's -reverse: right to left.
        bool reverse = false;
    };

    explicit Session(const Options& options);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Starts the servers; false, with the reason in error, when one does not
    // come up. Sets this process up to read the Xvfb's screen and to use the
    // session bus, so it must run before the QApplication is created.
    bool start(QString* error);

    const Options& options() const { return chosen; }
    // Such as "x11-scale-1.25-reverse", for file names.
    QString name() const;
    // What the screen shows where no window is: the Xvfb's black root, or
    // the background weston is told to paint.
    QRgb background() const;
    // The size of weston's output in device pixels.
    QSize outputSize() const;

    // What every client of the session runs in: its displays, its buses,
    // and a home of its own, so that nothing reads or writes the user's.
    QProcessEnvironment clientEnvironment() const;
    // Starts program as a client of the session, with the case's scale and
    // direction, and its accessibility on; it goes down with this process.
    // On X11 its output goes to this process's; on Wayland, where its
    // protocol log comes with it, to outputFile, or nowhere without one.
    void launch(QProcess& process, const QString& program, QStringList arguments = {},
        const QString& outputFile = QString()) const;

private:
    bool startXvfb(QString* error);
    bool startBus(QString* error);
    bool startWeston(QString* error);

    Options chosen;
    QTemporaryDir runtimeDir;
    QProcess xvfb;
    QProcess bus;
    QProcess weston;
    QByteArray display;
    QByteArray busAddress;
};

// Runs a command-line tool such as xdotool to its end; false, with what went
// wrong in error, when it cannot run or exits with a failure.
bool runTool(const QString& tool, const QStringList& arguments, QByteArray* output, QString* error);

// Makes process go down with this one.
void tieToThisProcess(QProcess& process);

#endif // SESSION_H

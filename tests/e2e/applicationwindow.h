#ifndef APPLICATIONWINDOW_H
#define APPLICATIONWINDOW_H

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QString>

// The program under test as the desktop sees it: a process with one
// top-level window, found by its title, worked through the X server's input
// with xdotool as a person's mouse would, and seen in screenshots. Positions
// are in the window's coordinates, from its top-left corner.
class ApplicationWindow
{
public:
    explicit ApplicationWindow(const QString& program);
    ~ApplicationWindow();
    ApplicationWindow(const ApplicationWindow&) = delete;
    ApplicationWindow& operator=(const ApplicationWindow&) = delete;

    // Starts the program and waits until its window is on the screen, away
    // from the screen's top-left corner.
    bool open(QString* error);
    // Where the window lies on the screen.
    QRect geometry() const { return area; }
    // The window as the screen shows it now.
    QImage screenshot() const;
    // The whole screen, for when the window is not known.
    static QImage screen();

    bool click(QPoint at, QString* error);
    // Presses at from, moves there in steps and releases at to.
    bool drag(QPoint from, QPoint to, QString* error);

private:
    bool findWindow(QString* error);
    bool place(QString* error);
    bool readGeometry(QString* error);
    QStringList moveTo(QPoint at) const;

    QProcess process;
    QByteArray windowId;
    QRect area;
};

#endif // APPLICATIONWINDOW_H

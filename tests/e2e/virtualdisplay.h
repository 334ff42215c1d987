#ifndef VIRTUALDISPLAY_H
#define VIRTUALDISPLAY_H

#include <QByteArray>
#include <QString>
#include <QTemporaryFile>

#include <sys/types.h>

// An X server of this process's own (Xvfb), on a display number that the
// server picks among the free ones. It has to be started before the
// QApplication that connects to it, and it goes down with this process
// however that ends, so that no test run leaves a server behind.
class VirtualDisplay
{
public:
    VirtualDisplay() = default;
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // Returns false, with the reason in error, when no server came up.
    bool start(QString* error);
    // The value for DISPLAY, such as ":3".
    QByteArray name() const { return displayName; }

private:
    // Ends the server; returns its wait status.
    int stop();

    pid_t server = -1;
    QByteArray displayName;
    QTemporaryFile log;
};

#endif // VIRTUALDISPLAY_H

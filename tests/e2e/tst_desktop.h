#ifndef TST_DESKTOP_H
#define TST_DESKTOP_H

#include "answerreader.h"
#include "screenreading.h"

#include <QLine>
#include <QObject>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class Session;

// The installed application on a desktop of its own, worked with the mouse
// as a person would and checked by what the screen shows. Every test opens a
// fresh window. Positions given as QPoint or QLine are in the window's
// logical pixels; rectangles found on the screen are in device pixels.
class tst_Desktop : public QObject
{
    Q_OBJECT

public:
    // With a screenshot file, the window of each passing sideOfTheLine row
    // is saved there.
    tst_Desktop(const Session& session, const QString& program, const QString& screenshotFile);
    ~tst_Desktop() override;

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void answersCanBeToldApart();
    void windowOpensAsDesigned();
    void identifiesItself();
    void sideOfTheLine_data();
    void sideOfTheLine();

private:
    // The actions of a person at the window. Each waits until the screen
    // shows its effect, and returns false, with what went wrong in problem,
    // when it does not.
    bool open();
    bool drawLine(QLine drawn);
    bool placePoint(QPoint corner);
    std::optional<QString> analyze();

    bool findWindowId();
    bool awaitWindow(const QProcess& process, std::optional<QPoint> placement);
    bool awaitCanvas();
    bool readAnswers();
    void close(std::unique_ptr<QProcess>& process);

    // Positions on the screen.
    bool click(QPoint onScreen);
    bool drag(QPoint from, QPoint to);
    bool xdotool(const QStringList& arguments);
    QStringList moveTo(QPoint onScreen) const;
    QStringList enter(QPoint onScreen) const;
    QPoint parkingSpot() const;
    QPoint onScreen(QPoint logical) const;

    bool waitFor(const std::function<bool()>& done) const;
    static QImage grab(const QRect& area);
    QImage screen() const;
    QImage windowShot() const;
    QString saveScreen(const QString& name) const;
    QString saveLog(const QString& name, const QByteArray& log) const;
    bool fail(const QString& what);

    const Session& session;
    const qreal scale;
    // How far, in device pixels, what the screen shows may lie from where it
    // belongs: none at scale 1; elsewhere an edge may land on either of two.
    const int slack;
    const QString program;
    const QString screenshotFile;
    AnswerReader reader;
    // Where windows show, on the Xvfb: its whole screen, or weston's output.
    QRect screenArea;

    std::unique_ptr<QProcess> app;
    QByteArray windowId;
    QRect window;
    Controls controls;
    std::optional<QPoint> mark;
    std::optional<QLine> line;
    QString problem;
};

#endif // TST_DESKTOP_H

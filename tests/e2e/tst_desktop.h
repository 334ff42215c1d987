#ifndef TST_DESKTOP_H
#define TST_DESKTOP_H

#include "accessibility.h"
#include "answerreader.h"

#include <QByteArray>
#include <QHash>
#include <QLine>
#include <QObject>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

class ScreenReader;
class Session;

// The installed application on a desktop of its own, used as people use it:
// with the mouse, from the keyboard alone, through the accessibility tree as
// assistive technologies do, and with the screen reader Orca. The controls
// are found, and the label, the canvas's description and the program's
// announcements read, in the accessibility tree; what the screen shows is
// checked against it. Every test opens a fresh window.
//
// Positions given as QPoint or QLine, and the extents of the accessibility
// tree, are in the window's logical pixels; rectangles on the screen are in
// device pixels.
class tst_Desktop : public QObject
{
    Q_OBJECT

public:
    // With a screenshot file, the window of each passing sideOfTheLine row,
    // and the coordinates dialog of each passing typedCoordinates row as it
    // was filled in, is saved there.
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
    void keyboard_data();
    void keyboard();
    void keyboardOnCanvas();
    void typedCoordinates_data();
    void typedCoordinates();
    void accessibleActions();
    void screenReader();

private:
    // Presses the button of that name in some way; false, with what went
    // wrong in problem, when it cannot.
    using PressButton = std::function<bool(const QString& button)>;

    // The actions of a person at the window. Each waits for its effect where
    // the screen, the accessibility tree or Orca shows one (choosing a mode
    // shows none yet), and returns false, with what went wrong in problem,
    // when it does not come.
    bool open();
    bool focusWindow();
    std::optional<QString> drawAndAnalyze(QLine drawn, QPoint corner, const PressButton& press);
    bool drawLine(QLine drawn, const PressButton& press);
    bool placePoint(QPoint corner, const PressButton& press);
    // Presses Analyze and waits until the answer is announced and shown.
    std::optional<QString> analyze(const PressButton& press);
    // Ways of pressing a button.
    bool clickButton(const QString& button);
    bool pressByAction(const QString& button);
    bool pressByKey(const QString& button, const QString& key);
    // Moves the keyboard focus onto the control of that name, the canvas
    // among them, as a keyboard user does.
    bool focusOn(const QString& control);
    // On the canvas, with its keys alone; key is the one that acts there,
    // such as space.
    bool moveCursorTo(QPoint position);
    bool drawLineByKeys(QLine drawn, const QString& key);
    bool placePointByKeys(QPoint corner, const QString& key);
    // The coordinates dialog, opened with its shortcut and filled in by typing.
    bool openCoordinates();
    bool typeCoordinates(const QStringList& texts);
    bool closeCoordinates();

    bool pressKeys(const QStringList& keys);
    // Presses the keys and waits until the program announces message (see
    // awaitAnnounced).
    bool pressAndAwaitAnnounced(const QStringList& keys, const QString& message);
    // Waits until the program's last announcement is message and, while Orca
    // runs, until Orca speaks it. heard is how many utterances Orca had made
    // before the action; only those after count.
    bool awaitAnnounced(const QString& message, qsizetype heard);
    // Waits until Orca has made the utterances, in this order, after its
    // heard first ones.
    bool awaitSpoken(const QStringList& utterances, qsizetype heard);
    // How many utterances Orca has made so far; none while it does not run.
    qsizetype heardSoFar();
    bool awaitMode(const QString& mode);
    bool awaitArrowhead(QLine drawn);
    bool awaitDescribed(const QString& part);

    bool findWindowId();
    bool awaitWindow(const QProcess& process, QSize logicalSize, std::optional<QPoint> placement);
    bool findControls();
    bool awaitControlsPainted();
    bool awaitCanvas();
    bool readAnswers();
    void close(std::unique_ptr<QProcess>& process);

    // What the window shows.
    QRect placeOf(const Accessible& object) const;
    QRect onWindow(const QRect& logical) const;
    QRect column() const;
    QRect canvasArea() const;
    QRect answerArea() const;
    QString focusedName(const Accessible& window) const;
    QString focusedName() const { return focusedName(frame); }
    Accessible control(const QString& name) const;

    // Positions on the screen.
    bool click(QPoint onScreen);
    bool drag(QPoint from, QPoint to);
    bool xdotool(const QStringList& arguments);
    QStringList moveTo(QPoint onScreen) const;
    QStringList enter(QPoint onScreen) const;
    QPoint parkingSpot() const;
    QPoint onScreen(QPoint logical) const;

    static QImage grab(const QRect& area);
    QImage screen() const;
    QImage windowShot() const;
    QString saveScreen(const QString& name) const;
    QByteArray readProgramOutput() const;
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
    // Where the program's output goes on Wayland.
    QTemporaryDir scratch;
    const QString programOutput;
    // Where windows show, on the Xvfb: its whole screen, or weston's output.
    QRect screenArea;

    std::unique_ptr<QProcess> app;
    std::unique_ptr<ScreenReader> orca;
    QByteArray windowId;
    // The window on the screen.
    QRect window;
    // The window in the accessibility tree, and its controls by name; the
    // label has no name of its own. The announcer is the notification whose
    // name is what the program last announced.
    Accessible frame;
    QHash<QString, Accessible> buttons;
    Accessible canvas;
    Accessible label;
    Accessible announcer;
    Accessible dialog;
    // What has been drawn, and where the canvas's keyboard cursor is, in the
    // window's logical pixels.
    std::optional<QPoint> mark;
    std::optional<QLine> line;
    std::optional<QPoint> keyboardCursor;
    QString problem;
};

#endif // TST_DESKTOP_H

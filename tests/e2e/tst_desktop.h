#ifndef TST_DESKTOP_H
#define TST_DESKTOP_H

#include "answerreader.h"

#include <QObject>
#include <QString>

#include <memory>

class WindowUser;

// The installed application on a real X display, worked with the mouse and
// checked by what the screen shows. Every case opens a fresh window.
class tst_Desktop : public QObject
{
    Q_OBJECT

public:
    explicit tst_Desktop(const QString& program);
    ~tst_Desktop() override;

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void answersCanBeToldApart();
    void windowOpensAsDesigned();
    void sideOfTheLine_data();
    void sideOfTheLine();

private:
    QString program;
    AnswerReader reader;
    std::unique_ptr<WindowUser> user;
};

#endif // TST_DESKTOP_H

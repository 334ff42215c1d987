#include "tst_desktop.h"

#include "canvasink.h"
#include "windowuser.h"

#include <QPainter>
#include <QTest>

#include <optional>

tst_Desktop::tst_Desktop(const QString& program)
    : program(program)
{
}

tst_Desktop::~tst_Desktop() = default;

void tst_Desktop::initTestCase()
{
    QString error;
    QVERIFY2(reader.render(&error), qPrintable(error));
}

void tst_Desktop::init()
{
    QString shot = QStringLiteral("e2e-failure-%1").arg(QString::fromLatin1(QTest::currentTestFunction()));
    if (const char* tag = QTest::currentDataTag())
        shot += QLatin1Char('-') + QString::fromLatin1(tag).replace(QLatin1Char(' '), QLatin1Char('-'));
    user = std::make_unique<WindowUser>(program, reader, shot + QStringLiteral(".png"));
}

void tst_Desktop::cleanup()
{
    user.reset();
}

// The label can be read only if no two answers look alike, and an answer
// reads the same wherever it lies in the area.
void tst_Desktop::answersCanBeToldApart()
{
    const QStringList answers = AnswerReader::answers();
    const QRgb background = qRgb(0x12, 0x34, 0x56);
    for (const QString& answer : answers) {
        const QImage rendering = reader.rendering(answer);
        QVERIFY2(!rendering.isNull(), qPrintable(answer));
        for (const QString& other : answers) {
            if (other != answer)
                QVERIFY2(rendering != reader.rendering(other), qPrintable(answer + " looks like " + other));
        }
        QImage area(rendering.size() + QSize(40, 20), QImage::Format_RGB32);
        area.fill(background);
        QPainter(&area).drawImage(QPoint(17, 6), rendering);
        QCOMPARE(reader.read(area, background), std::optional<QString>(answer));
        // A speck beside the text makes it none of the answers.
        area.setPixel(2, 2, qRgb(0, 0, 0));
        QCOMPARE(reader.read(area, background), std::nullopt);
    }
    QImage blank(50, 20, QImage::Format_RGB32);
    blank.fill(background);
    QCOMPARE(reader.read(blank, background), std::optional<QString>(QString()));
}

void tst_Desktop::windowOpensAsDesigned()
{
    QVERIFY2(user->open(), qPrintable(user->error()));
    QCOMPARE(user->windowGeometry().size(), QSize(600, 400));

    const ButtonColumn& column = user->controls();
    const QRect window(QPoint(0, 0), user->windowGeometry().size());
    QVERIFY(column.point.left() > window.center().x());
    QCOMPARE(column.line.left(), column.point.left());
    QCOMPARE(column.analyze.left(), column.point.left());
    QCOMPARE(column.line.right(), column.point.right());
    QCOMPARE(column.analyze.right(), column.point.right());
    // The gap pushes "Analyze" down to the bottom margin, as far from the
    // bottom edge as "Point" is from the top.
    QCOMPARE(window.bottom() - column.analyze.bottom(), column.point.top());
    QCOMPARE(window.right() - column.point.right(), column.point.top());

    const QImage shot = user->screenshot();
    QCOMPARE(reader.read(shot.copy(column.answerArea), column.background), std::optional<QString>(QString()));
    QCOMPARE(blackPixels(shot, column.canvasArea), QList<QPoint>());
}

void tst_Desktop::sideOfTheLine_data()
{
    QTest::addColumn<QLine>("line");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QString>("answer");

    const QLine drawn(100, 200, 300, 100);
    QTest::newRow("left") << drawn << QPoint(150, 100) << "vlevo";
    QTest::newRow("right") << drawn << QPoint(250, 250) << "vpravo";
    QTest::newRow("on the line") << drawn << QPoint(200, 150) << "Na primce";
    QTest::newRow("reversed line swaps the sides") << QLine(300, 100, 100, 200) << QPoint(150, 100) << "vpravo";
}

void tst_Desktop::sideOfTheLine()
{
    QFETCH(QLine, line);
    QFETCH(QPoint, point);
    QFETCH(QString, answer);

    QVERIFY2(user->open(), qPrintable(user->error()));
    QVERIFY2(user->drawLine(line), qPrintable(user->error()));
    QVERIFY2(user->placePoint(point), qPrintable(user->error()));
    const std::optional<QString> shown = user->analyze();
    QVERIFY2(shown, qPrintable(user->error()));
    QCOMPARE(*shown, answer);
}

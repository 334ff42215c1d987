/*
 * Checks that a line holds its endpoints by value, so that changing a returned point or the source
 * of a copy leaves it alone. Each test builds its own lines, so none depends on another's state or
 * order. The endpoints are read back through sameEndpoint.
 */
#include "line.h"

#include <QTest>

class tst_Line : public QObject
{
    Q_OBJECT

private slots:
    void defaultIsZeroLengthAtOrigin();
    void settersReplaceOneEndpoint();
    void gettersReturnCopies();
    void copiesAreIndependent();
};

namespace {

// Compares with ==, without tolerance; the expected numbers, such as 100.25, are exact in binary.
bool sameEndpoint(Point actual, double x, double y)
{
    return actual.getX() == x && actual.getY() == y;
}

} // namespace

// Each endpoint is first a default Point at (-10, -10); the line must move
// both to the origin.
void tst_Line::defaultIsZeroLengthAtOrigin()
{
    Line l;
    QVERIFY(sameEndpoint(l.getP1(), 0.0, 0.0));
    QVERIFY(sameEndpoint(l.getP2(), 0.0, 0.0));
}

void tst_Line::settersReplaceOneEndpoint()
{
    Line l;
    l.setP1(Point(100.25, -200.5));
    QVERIFY(sameEndpoint(l.getP1(), 100.25, -200.5));
    QVERIFY(sameEndpoint(l.getP2(), 0.0, 0.0));

    l.setP2(Point(300, 100));
    QVERIFY(sameEndpoint(l.getP1(), 100.25, -200.5));
    QVERIFY(sameEndpoint(l.getP2(), 300.0, 100.0));
}

void tst_Line::gettersReturnCopies()
{
    Line l(Point(1, 2), Point(3, 4));
    // The setters change temporaries; a getter returning a reference would turn the first endpoint
    // into (50, 2).
    l.getP1().setX(50);
    l.getP2().setY(60);
    QVERIFY(sameEndpoint(l.getP1(), 1.0, 2.0));
    QVERIFY(sameEndpoint(l.getP2(), 3.0, 4.0));
}

void tst_Line::copiesAreIndependent()
{
    Line original(Point(1, 2), Point(3, 4));
    Line constructed(original);
    Line assigned;
    assigned = original;
    // Both copies exist before the source changes; shared endpoints would read (9, 9) and (8, 8).
    original.setP1(Point(9, 9));
    original.setP2(Point(8, 8));

    for (Line* copy : {&constructed, &assigned}) {
        QVERIFY(sameEndpoint(copy->getP1(), 1.0, 2.0));
        QVERIFY(sameEndpoint(copy->getP2(), 3.0, 4.0));
    }
}

QTEST_APPLESS_MAIN(tst_Line)
#include "tst_line.moc"

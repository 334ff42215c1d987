/*
 * Runs plainFormula over four sets of queries and compares its determinant and side with
 * plainDeterminant and plainSide, which get the same six doubles. The data function supplies a
 * whole set as one row, so a row stops at its first differing query, and the failure message
 * describes that query.
 */
#include "plainformula.h"

#include "plainside.h"
#include "querysets.h"

#include <QTest>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

using QuerySet = std::vector<SideQuery>;
Q_DECLARE_METATYPE(QuerySet)

class tst_PlainFormula : public QObject
{
    Q_OBJECT

private slots:
    void roundsAfterEveryOperation_data();
    void roundsAfterEveryOperation();
};

void tst_PlainFormula::roundsAfterEveryOperation_data()
{
    QTest::addColumn<QuerySet>("queries");

    // Where a fused multiply-add would round the determinant differently,
    // and where the products overflow.
    QTest::newRow("near-degenerate grid") << nearDegenerateGrid();
    QTest::newRow("unit doubles") << unitDoubleQueries(4096, 7);
    QTest::newRow("on lines, rounded differences") << pointsOnLinesWithRoundedDifferences(4096, 7);
    QTest::newRow("random, near 1e300") << randomQueries(1024, 7, Magnitude::Huge);
}

// The determinant bit for bit, and its side, as the reference evaluates the
// same formula.
void tst_PlainFormula::roundsAfterEveryOperation()
{
    QFETCH(QuerySet, queries);

    for (const SideQuery& q : queries) {
        const PlainFormula plain = plainFormula(q.px, q.py, q.ax, q.ay, q.bx, q.by);
        const double expected = plainDeterminant(q.px, q.py, q.ax, q.ay, q.bx, q.by);
        // Compared as bits, -0 and +0 differ, which == would accept. Two NaNs pass whatever their
        // sign or payload, since either one only says that there is no number.
        QVERIFY2(std::bit_cast<std::uint64_t>(plain.determinant) == std::bit_cast<std::uint64_t>(expected)
                     || (std::isnan(plain.determinant) && std::isnan(expected)),
                 describe(q).c_str());
        QVERIFY2(plain.side == plainSide(q.px, q.py, q.ax, q.ay, q.bx, q.by), describe(q).c_str());
    }
}

QTEST_APPLESS_MAIN(tst_PlainFormula)
#include "tst_plainformula.moc"

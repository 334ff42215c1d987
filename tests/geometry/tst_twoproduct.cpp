/*
 * Checks that the product, sum and difference of two doubles come as a rounded value and an error
 * that together give the exact result. Both tests draw their factors from addFactorRows and take
 * GMP rationals as the reference, since these convert finite doubles and calculate without
 * rounding. The two ways of forming a product must also agree with each other.
 */
#include "twoproduct.h"

#include <QTest>

#include <gmpxx.h>

#include <cmath>
#include <cstdint>
#include <random>

class tst_TwoProduct : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void productAndErrorAreExact_data();
    void productAndErrorAreExact();
    void sumAndErrorAreExact_data();
    void sumAndErrorAreExact();
};

namespace {

// Each call of addFactorRows starts a new generator from this constant, so both tests get the same
// rows in every run.
constexpr std::uint64_t seed = 20240602;

// Factors as the exact stages give them: differences of coordinates within
// [2^-400, 2^501), and their errors, so multiples of 2^-452 below 2^502.
void addFactorRows()
{
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");

    const double largest = 0x1.fffffffffffffp+501;
    // Within these limits products stay below 2^1004, so none overflows, and are multiples of
    // 2^-904, far above the smallest subnormal 2^-1074, so their errors are representable.
    const double smallest = 0x1p-452;
    QTest::newRow("largest significands at the top") << largest << -largest;
    // Each factor is (2^53 - 1) 2^-452; the product rounds to (2^106 - 2^54) 2^-904, leaving the
    // error 2^-904.
    QTest::newRow("largest significands at the bottom") << 0x1.fffffffffffffp-400 << 0x1.fffffffffffffp-400;
    QTest::newRow("smallest factors") << smallest << -smallest;
    QTest::newRow("top times bottom") << largest << 0x1.fffffffffffffp-400;
    QTest::newRow("powers of two") << 0x1p500 << 0x1p-450;
    // Veltkamp's split carries into the high half of these.
    QTest::newRow("split rounding up") << 0x1.fffffffc00001p+0 << 0x1.ffffffe000001p+0;
    QTest::newRow("split rounding to even") << 0x1.0000001p+0 << 0x1.0000003p+0;
    QTest::newRow("one") << 1.0 << 1.0;
    std::mt19937_64 random(seed);
    for (int i = 0; i < 16; ++i) {
        const auto factor = [&](int low, int high) {
            // The 53 random bits give a number below 2, so this lies between 1 and 3; with
            // exponents up to 500 the factor stays below 2^502.
            const double significand = static_cast<double>(random() >> 11) * 0x1p-52 + 1;
            const int exponent = low + static_cast<int>(random() % static_cast<std::uint64_t>(high - low));
            return std::ldexp(random() >> 63 ? -significand : significand, exponent);
        };
        const double a = factor(-400, 501);
        const double b = factor(-400, 501);
        QTest::addRow("random %d", i) << a << b;
    }
}

} // namespace

void tst_TwoProduct::initTestCase()
{
    qInfo("random rows drawn with seed %llu", static_cast<unsigned long long>(seed));
}

void tst_TwoProduct::productAndErrorAreExact_data()
{
    addFactorRows();
}

void tst_TwoProduct::productAndErrorAreExact()
{
    QFETCH(double, a);
    QFETCH(double, b);

    const mpq_class exact = mpq_class(a) * mpq_class(b);
    const Exact fused = FusedProduct::of(a, b);
    const Exact split = SplitProduct::of(a, b);
    QCOMPARE(fused.value, a * b);
    QVERIFY(mpq_class(fused.value) + mpq_class(fused.error) == exact);
    QCOMPARE(split.value, a * b);
    QCOMPARE(split.error, fused.error);
}

void tst_TwoProduct::sumAndErrorAreExact_data()
{
    addFactorRows();
}

void tst_TwoProduct::sumAndErrorAreExact()
{
    QFETCH(double, a);
    QFETCH(double, b);

    const Exact sum = twoSum(a, b);
    QCOMPARE(sum.value, a + b);
    // Added as doubles, the error would be rounded away again: 2^500 + 2^-450 has the value 2^500
    // and the error 2^-450.
    QVERIFY(mpq_class(sum.value) + mpq_class(sum.error) == mpq_class(a) + mpq_class(b));
    const Exact difference = twoDiff(a, b);
    QCOMPARE(difference.value, a - b);
    QVERIFY(mpq_class(difference.value) + mpq_class(difference.error) == mpq_class(a) - mpq_class(b));
}

QTEST_APPLESS_MAIN(tst_TwoProduct)
#include "tst_twoproduct.moc"

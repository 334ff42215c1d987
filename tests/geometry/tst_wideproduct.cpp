/*
 * Checks the ways of multiplying two 64-bit words into a 128-bit product against GMP. The data
 * function supplies edge values and seeded random words; the test computes GMP's product for each
 * row and compares every routine with it. Mismatches are printed through the toString() overload
 * below.
 */
#include "wideproduct.h"

#include <QTest>

#include <gmpxx.h>

#include <cstdint>
#include <limits>
#include <random>

class tst_WideProduct : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void productIsExact_data();
    void productIsExact();
};

namespace {

// The product as GMP computes it, independently of both ways here.
WideProduct gmpProduct(std::uint64_t a, std::uint64_t b)
{
    // mpz_class has no constructor for every 64-bit type on every platform, so the word is
    // imported from its bytes: one word, native byte order, no unused bits.
    const auto toMpz = [](std::uint64_t v) {
        mpz_class value;
        mpz_import(value.get_mpz_t(), 1, -1, sizeof v, 0, 0, &v);
        return value;
    };
    const mpz_class product = toMpz(a) * toMpz(b);
    // The zeros matter: mpz_export writes no more words than the value needs. A product of 0
    // writes none, and 1 * 1 writes words[0] alone.
    std::uint64_t words[2] = {0, 0}; // least significant first
    mpz_export(words, nullptr, -1, sizeof words[0], 0, 0, product.get_mpz_t());
    return {words[1], words[0]};
}

constexpr std::uint64_t seed = 20240601;

} // namespace

// QCOMPARE finds this overload by argument type and frees the returned array. Padding keeps the
// words apart: high 1 and low 1 would otherwise read 0x11.
char* toString(const WideProduct& product)
{
    return QTest::toString("0x" + QByteArray::number(qulonglong(product.high), 16).rightJustified(16, '0')
                           + QByteArray::number(qulonglong(product.low), 16).rightJustified(16, '0'));
}

void tst_WideProduct::initTestCase()
{
    qInfo("random rows drawn with seed %llu", static_cast<unsigned long long>(seed));
}

void tst_WideProduct::productIsExact_data()
{
    QTest::addColumn<quint64>("a");
    QTest::addColumn<quint64>("b");

    constexpr quint64 largest = std::numeric_limits<quint64>::max();
    constexpr quint64 largestSignificand = (quint64(1) << 53) - 1;
    QTest::newRow("zero") << quint64(0) << largest;
    QTest::newRow("one") << quint64(1) << quint64(1);
    QTest::newRow("largest significands") << largestSignificand << largestSignificand;
    QTest::newRow("smallest normal significands") << (quint64(1) << 52) << (quint64(1) << 52);
    QTest::newRow("largest significand times the smallest") << largestSignificand << (quint64(1) << 52);
    // The aligned coordinates' differences of the integer stage stay below 2^63.
    QTest::newRow("largest aligned differences") << (quint64(1) << 63) - 1 << (quint64(1) << 63) - 1;
    QTest::newRow("largest words") << largest << largest;
    QTest::newRow("all-ones halves") << quint64(0xffffffff) << quint64(0xffffffff);
    // Every partial product at its largest, so that the middle sum reaches
    // 2^64 - 1 and the upper word takes every carry.
    QTest::newRow("middle sum at its largest") << largest << quint64(0xffffffff);
    // (2^32 - 1)^2 * 2^64, so high is 0xfffffffe00000001 and low is 0.
    QTest::newRow("high halves only") << quint64(0xffffffff00000000) << quint64(0xffffffff00000000);
    QTest::newRow("top bits") << (quint64(1) << 63) << (quint64(1) << 63);
    std::mt19937_64 random(seed);
    for (int i = 0; i < 16; ++i) {
        const std::uint64_t a = random();
        const std::uint64_t b = random();
        QTest::addRow("random words %d", i) << quint64(a) << quint64(b);
        // Dropping 11 of 64 bits leaves values below 2^53.
        QTest::addRow("random significands %d", i) << quint64(a >> 11) << quint64(b >> 11);
    }
}

void tst_WideProduct::productIsExact()
{
    QFETCH(quint64, a);
    QFETCH(quint64, b);

    const WideProduct exact = gmpProduct(a, b);
    QCOMPARE(schoolbookProduct(a, b), exact);
    // Swapping the factors must not change the product, even where a and b differ.
    QCOMPARE(schoolbookProduct(b, a), exact);
#ifdef __SIZEOF_INT128__
    QCOMPARE(int128Product(a, b), exact);
#endif
    QCOMPARE(wideProduct(a, b), exact);
}

QTEST_APPLESS_MAIN(tst_WideProduct)
#include "tst_wideproduct.moc"

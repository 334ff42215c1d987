/*
 * Checks the conversions between text and double against tables and against an oracle in exact
 * rational arithmetic. The tables of chosen texts and values cover reading, refusing and writing.
 * The random tests make their own input: they build texts, read them with readCoordinate(), and
 * compare the result with writtenValue(), which works out in GMP rationals what a text says.
 * Doubles are compared by their bits or as rationals, never with a tolerance. Both random tests
 * start from the same seed, which is logged first so that a failing run can be repeated.
 */
#include "coordinatetext.h"

#include "querysets.h"

#include <QTest>

#include <gmpxx.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

Q_DECLARE_METATYPE(CoordinateProblem)

namespace {

// Tells 0.0 from -0.0, which == does not, and shows in its lowest bit whether the significand is
// odd.
std::uint64_t bits(double value)
{
    return std::bit_cast<std::uint64_t>(value);
}

QString hex(double value)
{
    return QString::asprintf("%a", value);
}

// The conversion loses nothing, since every finite double is a whole number times a power of two.
// The value has to be finite: no rational stands for an infinity or NaN.
mpq_class exactly(double value)
{
    return mpq_class(value);
}

// The value of a decimal or hexadecimal number as written, computed in
// rationals: an oracle for the reading, independent of it. Takes only
// well-formed numbers: [-]digits[.digits][e[-]digits] or
// [-]0xhexdigits[.hexdigits][p[-]digits].
mpq_class writtenValue(const std::string& text)
{
    // For 12.5e-1 the digits become 125 with one of them after the point, the exponent is -1, the
    // power is -2, and the value is 125 / 10^2 = 1.25.
    std::size_t at = 0;
    const bool negative = text[at] == '-';
    if (negative)
        ++at;
    const bool isHex = text.compare(at, 2, "0x") == 0;
    if (isHex)
        at += 2;
    // In hexadecimal e is a digit, so there the exponent begins with p.
    const char mark = isHex ? 'p' : 'e';
    const std::size_t markAt = text.find(mark, at);
    std::string digits = text.substr(at, markAt == std::string::npos ? std::string::npos : markAt - at);
    const long exponent = markAt == std::string::npos ? 0 : std::stol(text.substr(markAt + 1));
    long fractionDigits = 0;
    if (const std::size_t point = digits.find('.'); point != std::string::npos) {
        fractionDigits = static_cast<long>(digits.size() - point - 1);
        digits.erase(point, 1);
    }
    // The base is given outright because GMP's default would take the leading zero of a number
    // such as 012 as a sign of octal.
    mpq_class value(mpz_class(digits, isHex ? 16 : 10));
    // hexadecimal digits are four bits each; the exponent counts bits.
    const long power = isHex ? exponent - 4 * fractionDigits : exponent - fractionDigits;
    mpz_class scale;
    mpz_ui_pow_ui(scale.get_mpz_t(), isHex ? 2 : 10, static_cast<unsigned long>(std::labs(power)));
    if (power < 0)
        value /= scale;
    else
        value *= scale;
    return negative ? -value : value;
}

// A dyadic rational in positional decimal notation, every digit of it.
std::string decimalDigits(const mpq_class& value)
{
    // 3/8 has n = 3 and gives 3 * 125 = 375; as one digit has to stand before the point, it is
    // padded to 0375 and becomes 0.375. The sign is put back at the end.
    mpz_class numerator = abs(value.get_num());
    const mpz_class denominator = value.get_den();
    // The denominator is 2^n, so value = numerator * 5^n / 10^n.
    const auto n = static_cast<unsigned long>(mpz_sizeinbase(denominator.get_mpz_t(), 2) - 1);
    mpz_class five;
    mpz_ui_pow_ui(five.get_mpz_t(), 5, n);
    std::string digits = mpz_class(numerator * five).get_str();
    if (digits.size() <= n)
        digits.insert(0, n + 1 - digits.size(), '0');
    const std::size_t integerDigits = digits.size() - n;
    std::string text(value < 0 ? "-" : "");
    text.append(digits, 0, integerDigits);
    if (n > 0)
        text.append(".").append(digits, integerDigits);
    return text;
}

// Whether value is the double nearest to written, ties going to the even
// significand, as IEEE 754 rounds.
bool isNearest(double value, const mpq_class& written)
{
    // The error is compared with those of the two neighbouring doubles: if neither is nearer, no
    // double is, as those beyond them lie farther off. value has to be finite.
    const mpq_class error = abs(exactly(value) - written);
    for (const double neighbour : {std::nextafter(value, -std::numeric_limits<double>::infinity()),
                                   std::nextafter(value, std::numeric_limits<double>::infinity())}) {
        // Beyond the largest double lies infinity, which has no distance to measure; where a text
        // has to overflow is for the caller to check.
        if (!std::isfinite(neighbour))
            continue;
        const mpq_class neighbourError = abs(exactly(neighbour) - written);
        // Adjacent doubles differ in the lowest bit, so on a tie the one with that bit clear is
        // the even one: an odd value should have given way to its neighbour.
        if (neighbourError < error || (neighbourError == error && (bits(value) & 1) != 0))
            return false;
    }
    return true;
}

} // namespace

class tst_CoordinateText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void reads_data();
    void reads();
    void refuses_data();
    void refuses();
    void roundsToTheNearestDouble();
    void writes_data();
    void writes();
    void everyFormReadsBack();

private:
    std::uint64_t seed = testSeed();
};

void tst_CoordinateText::initTestCase()
{
    qInfo("random numbers use seed %llu (set ORVETTA_TEST_SEED to change it)", static_cast<unsigned long long>(seed));
}

void tst_CoordinateText::reads_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("exact");

    const double smallest = std::numeric_limits<double>::denorm_min();
    const double largest = std::numeric_limits<double>::max();
    QTest::newRow("integer") << "150" << 150.0 << true;
    QTest::newRow("negative fraction") << "-2.5" << -2.5 << true;
    QTest::newRow("plus sign") << "+3" << 3.0 << true;
    QTest::newRow("negative zero keeps its sign") << "-0" << -0.0 << true;
    QTest::newRow("white space around") << " \t7.25\n " << 7.25 << true;
    QTest::newRow("leading point") << ".5" << 0.5 << true;
    QTest::newRow("trailing point") << "5." << 5.0 << true;
    QTest::newRow("exponent") << "1.5e3" << 1500.0 << true;
    QTest::newRow("capital exponent with sign") << "25E-2" << 0.25 << true;
    QTest::newRow("0.1 is no double") << "0.1" << 0.1 << false;
    QTest::newRow("more digits than a double holds") << "0.30000000000000001" << 0.3 << false;
    QTest::newRow("Kettner's grid: 0.5 + 2^-53, every digit")
        << "0.50000000000000011102230246251565404236316680908203125" << 0.5 + 0x1p-53 << true;
    QTest::newRow("Kettner's grid: 0.5 + 2^-53, shortest") << "0.5000000000000001" << 0.5 + 0x1p-53 << false;
    // From 2^53 on doubles are 2 apart. 2^53 + 1 lies midway between 2^53 and 2^53 + 2 and goes to
    // the former, whose significand is even; 2^53 + 3 goes up to 2^53 + 4 for the same reason.
    QTest::newRow("2^53 + 1 ties to the even 2^53") << "9007199254740993" << 0x1p53 << false;
    QTest::newRow("2^53 + 3 ties to the even 2^53 + 4") << "9007199254740995" << 0x1p53 + 4 << false;
    QTest::newRow("smallest subnormal, rounded") << "4.9e-324" << smallest << false;
    // Half the smallest subnormal is about 2.47e-324: 3e-324 lies above it and rounds up, while
    // 2e-324 in refuses_data() lies below it and is refused.
    QTest::newRow("3e-324 rounds up to the smallest subnormal") << "3e-324" << smallest << false;
    QTest::newRow("largest double, shortest") << "1.7976931348623157e308" << largest << false;
    QTest::newRow("largest double, every digit")
        << "179769313486231570814527423731704356798070567525844996598917476803157260780028538760589558632766878171540"
           "458953514382464234321326889464182768467546703537516986049910576551282076245490090389328944075868508455133"
           "942304583236903222948165808559332123348274797826204144723168738177180919299881250404026184124858368"
        << largest << true;
    // Rounding to infinity begins half an ulp, 2^970, above the largest double, at about
    // 1.7976931348623158079e308; this text lies just short of that.
    QTest::newRow("just below the rounding to infinity") << "1.7976931348623158e308" << largest << false;
    QTest::newRow("zero with a huge exponent") << "0e99999999999999999999" << 0.0 << true;
    QTest::newRow("hexadecimal") << "0x1.8p-3" << 0.1875 << true;
    QTest::newRow("hexadecimal, capitals") << "0X1.8P+3" << 12.0 << true;
    QTest::newRow("hexadecimal without exponent") << "0x10" << 16.0 << true;
    QTest::newRow("negative hexadecimal subnormal") << "-0x1p-1074" << -smallest << true;
    // The fourteenth digit after the point counts 16^-14, so its 8 is 2^-53, half an ulp of 1: a
    // tie, and 1 is even. In the next row the digit before it makes the lower neighbour 1 + 2^-52,
    // which is odd, so the tie goes up to 1 + 2^-51.
    QTest::newRow("hexadecimal, digits beyond the significand, tie to even")
        << "0x1.00000000000008p0" << 1.0 << false;
    QTest::newRow("hexadecimal, digits beyond the significand, tie to even upward")
        << "0x1.00000000000018p0" << 1 + 0x1p-51 << false;
    // 1.5 units of 2^-1074 lie midway between one unit, which is odd, and two, which is even.
    QTest::newRow("hexadecimal subnormal tie to even") << "0x1.8p-1074" << 2 * smallest << false;
}

void tst_CoordinateText::reads()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QFETCH(bool, exact);

    const CoordinateReading reading = readCoordinate(text.toStdString());
    QCOMPARE(reading.problem, CoordinateProblem::None);
    // Compared first because on failure it prints readable numbers; the bits then decide.
    // QCOMPARE() on the doubles themselves would be fuzzy and let a near miss pass.
    QCOMPARE(hex(reading.value), hex(value));
    QCOMPARE(bits(reading.value), bits(value));
    QCOMPARE(reading.exact, exact);
}

void tst_CoordinateText::refuses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<CoordinateProblem>("problem");
    // where counts from the start of the text, white space included: in " 1.5abc" the rest begins
    // at 4. refuses() compares it for TrailingText and DecimalComma only; in the other rows the 0
    // is a filler.
    QTest::addColumn<int>("where");

    using P = CoordinateProblem;
    QTest::newRow("empty") << "" << P::Empty << 0;
    QTest::newRow("only white space") << " \t " << P::Empty << 0;
    QTest::newRow("a word") << "abc" << P::NotANumber << 0;
    QTest::newRow("two signs") << "--1" << P::NotANumber << 0;
    QTest::newRow("plus then minus") << "+-1" << P::NotANumber << 0;
    QTest::newRow("a sign alone") << "-" << P::NotANumber << 0;
    QTest::newRow("space after the sign") << "- 1" << P::NotANumber << 0;
    QTest::newRow("a point alone") << "." << P::NotANumber << 0;
    QTest::newRow("an exponent alone") << "e5" << P::NotANumber << 0;
    QTest::newRow("0x alone") << "0x" << P::NotANumber << 0;
    QTest::newRow("0x and no hexadecimal digit") << "0xg" << P::NotANumber << 0;
    QTest::newRow("hexadecimal infinity") << "0xinf" << P::NotANumber << 0;
    QTest::newRow("hexadecimal without 0x") << "1.8p-3" << P::TrailingText << 3;
    QTest::newRow("letters after the number") << " 1.5abc" << P::TrailingText << 4;
    // An exponent mark without digits does not belong to the number, so the number is 1 and the
    // rest begins at the e.
    QTest::newRow("exponent without digits") << "1e" << P::TrailingText << 1;
    QTest::newRow("two numbers") << "1 2" << P::TrailingText << 1;
    QTest::newRow("digit groups") << "1_000" << P::TrailingText << 1;
    QTest::newRow("hexadecimal exponent without digits") << "0x1p" << P::TrailingText << 3;
    QTest::newRow("decimal comma") << "1,5" << P::DecimalComma << 1;
    QTest::newRow("comma between numbers") << "1, 5" << P::TrailingText << 1;
    QTest::newRow("nan") << "nan" << P::NotANumberValue << 0;
    QTest::newRow("negative NaN with payload") << "-NaN(1)" << P::NotANumberValue << 0;
    QTest::newRow("inf") << "inf" << P::Infinite << 0;
    QTest::newRow("negative infinity") << "-Infinity" << P::Infinite << 0;
    QTest::newRow("1e400") << "1e400" << P::TooLarge << 0;
    QTest::newRow("-1e400") << "-1e400" << P::TooLarge << 0;
    QTest::newRow("rounds to infinity") << "1.7976931348623159e308" << P::TooLarge << 0;
    QTest::newRow("huge exponent") << "1e99999999999999999999" << P::TooLarge << 0;
    QTest::newRow("hexadecimal 2^1024") << "0x1p1024" << P::TooLarge << 0;
    QTest::newRow("1e-400") << "1e-400" << P::TooSmall << 0;
    QTest::newRow("2e-324 rounds to zero") << "2e-324" << P::TooSmall << 0;
    // 2^-1075 is midway between 0 and the smallest subnormal, and 0 is the even one, so the number
    // would become zero.
    QTest::newRow("hexadecimal half the smallest subnormal") << "0x1p-1075" << P::TooSmall << 0;
    QTest::newRow("huge negative exponent") << "-1e-99999999999999999999" << P::TooSmall << 0;
    QTest::newRow("trailing text wins over the range") << "1e400x" << P::TrailingText << 5;
}

void tst_CoordinateText::refuses()
{
    QFETCH(QString, text);
    QFETCH(CoordinateProblem, problem);
    QFETCH(int, where);

    const CoordinateReading reading = readCoordinate(text.toStdString());
    QCOMPARE(reading.problem, problem);
    if (problem == CoordinateProblem::TrailingText || problem == CoordinateProblem::DecimalComma)
        QCOMPARE(reading.where, static_cast<std::size_t>(where));
}

// Random decimals of every length and magnitude, and decimals a digit off
// the midpoints between neighbouring doubles, where rounding is hardest.
void tst_CoordinateText::roundsToTheNearestDouble()
{
    std::mt19937_64 random(seed);
    std::uniform_int_distribution<int> length(1, 40);
    std::uniform_int_distribution<int> digit(0, 9);
    // With up to 40 digits before it, an exponent from this range can take a text past either end
    // of the doubles, so refusals for size are met too.
    std::uniform_int_distribution<int> exponent(-345, 330);
    // Positive finite doubles below the largest, which has no finite neighbour above.
    std::uniform_int_distribution<std::uint64_t> anyBits(0, 0x7feffffffffffffe);

    std::vector<std::string> texts;
    for (int i = 0; i < 2000; ++i) {
        std::string text;
        for (int n = length(random); n > 0; --n)
            text += static_cast<char>('0' + digit(random));
        texts.push_back(text + "e" + std::to_string(exponent(random)));
    }
    for (int i = 0; i < 500; ++i) {
        // Drawing bit patterns brings up every magnitude, subnormals included; a uniform choice of
        // values would give almost only huge numbers.
        const double below = std::bit_cast<double>(anyBits(random));
        const double above = std::nextafter(below, std::numeric_limits<double>::infinity());
        const mpq_class midpoint = (exactly(below) + exactly(above)) / 2;
        const std::string digits = decimalDigits(midpoint);
        texts.push_back(digits);
        // One unit in a last place far beyond the double's: just above and
        // just below the midpoint.
        texts.push_back(digits + "1");
        std::string lower = digits;
        // The midpoint is above zero, so it has a digit other than 0, and the last such digit can
        // be lowered without a borrow.
        std::size_t last = lower.find_last_not_of("0.");
        lower[last] = static_cast<char>(lower[last] - 1);
        texts.push_back(lower + "9");
    }

    for (const std::string& text : texts) {
        const CoordinateReading reading = readCoordinate(text);
        // The bound below is the largest double plus 2^970, half of its ulp 2^971. The bound
        // itself is included: there the tie goes away from the largest double, whose significand
        // is odd.
        const mpq_class written = writtenValue(text);
        // From half an ulp beyond the largest double on, a number rounds to infinity.
        if (abs(written) >= exactly(std::numeric_limits<double>::max()) + exactly(0x1p970)) {
            QVERIFY2(reading.problem == CoordinateProblem::TooLarge, text.c_str());
            continue;
        }
        if (reading.problem == CoordinateProblem::TooSmall) {
            // Nearer to zero than to the smallest subnormal, or halfway.
            QVERIFY2(2 * abs(written) <= exactly(std::numeric_limits<double>::denorm_min()), text.c_str());
            continue;
        }
        QVERIFY2(reading.problem == CoordinateProblem::None, text.c_str());
        QVERIFY2(isNearest(reading.value, written),
                 qPrintable(QString::fromStdString(text) + " read as " + hex(reading.value)));
        QVERIFY2(reading.exact == (exactly(reading.value) == written), text.c_str());
    }
}

void tst_CoordinateText::writes_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("shortest");
    QTest::addColumn<QString>("hexadecimal");
    QTest::addColumn<QString>("exactDecimal");

    QTest::newRow("integer") << 150.0 << "150" << "0x1.2cp+7" << "150";
    QTest::newRow("0.1") << 0.1 << "0.1" << "0x1.999999999999ap-4"
                         << "0.1000000000000000055511151231257827021181583404541015625";
    QTest::newRow("negative zero") << -0.0 << "-0" << "-0x0p+0" << "-0";
    QTest::newRow("Kettner's grid") << 0.5 + 0x1p-53 << "0.5000000000000001" << "0x1.0000000000001p-1"
                                    << "0.50000000000000011102230246251565404236316680908203125";
    // No double is 1e23; the nearest one lies 8388608 below it, so the shortest form and the exact
    // value look like different numbers.
    QTest::newRow("1e23 is below it") << 1e23 << "1e+23" << "0x1.52d02c7e14af6p+76"
                                      << "9.9999999999999991611392e+22";
    QTest::newRow("1e20, positional") << 1e20 << "1e+20" << "0x1.5af1d78b58c4p+66"
                                      << "100000000000000000000";
    QTest::newRow("1e21, scientific") << 1e21 << "1e+21" << "0x1.b1ae4d6e2ef5p+69" << "1e+21";
    QTest::newRow("1e-6") << 1e-6 << "1e-06" << "0x1.0c6f7a0b5ed8dp-20"
                          << "9.99999999999999954748111825886258685613938723690807819366455078125e-07";
    // One digit is enough to tell this double from its neighbours, 0 and about 9.9e-324, while its
    // exact value takes hundreds.
    QTest::newRow("smallest subnormal") << std::numeric_limits<double>::denorm_min() << "5e-324"
                                        << "0x0.0000000000001p-1022"
        << "4.9406564584124654417656879286822137236505980261432476442558568250067550727020875186529983636163"
           "599237979656469544571773092665671035593979639877479601078187812630071319031140452784581716784898"
           "210368871863605699873072305000638740915356498438731247339727316961514003171538539807412623856559"
           "117102665855668676818703956031062493194527159149245532930545654440112748012970999954193198940908"
           "041656332452475714786901472678015935523861155013480352649347201937902681071074917033322268447533"
           "357208324319360923828934583680601060115061698097530783422773183292479049825247307763759272478746"
           "560847782037344696995336470179726777175851256605511991315048911014510378627381672509558373897335"
           "98993664809941164205702637090279242767544565229087538682506419718265533447265625e-324";
}

void tst_CoordinateText::writes()
{
    QFETCH(double, value);
    QFETCH(QString, shortest);
    QFETCH(QString, hexadecimal);
    QFETCH(QString, exactDecimal);

    QCOMPARE(QString::fromStdString(shortestText(value)), shortest);
    QCOMPARE(QString::fromStdString(hexText(value)), hexadecimal);
    QCOMPARE(QString::fromStdString(exactDecimalText(value)), exactDecimal);
}

// Each form of a double reads back as that double, bit for bit; the exact
// decimal is its exact value, and only that one is read as exact.
void tst_CoordinateText::everyFormReadsBack()
{
    std::mt19937_64 random(seed);
    std::uniform_int_distribution<std::uint64_t> anyBits;
    std::vector<double> values{0.0, -0.0, std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest(),
                               std::numeric_limits<double>::min(), std::numeric_limits<double>::denorm_min()};
    // Without arguments the distribution covers all 2^64 patterns. One in 2048 has the exponent of
    // infinities and NaNs and is passed over.
    while (values.size() < 3000) {
        const double value = std::bit_cast<double>(anyBits(random));
        if (std::isfinite(value))
            values.push_back(value);
    }
    for (const double value : values) {
        const std::string exact = exactDecimalText(value);
        for (const std::string& text : {shortestText(value), hexText(value), exact}) {
            const CoordinateReading reading = readCoordinate(text);
            QVERIFY2(reading.problem == CoordinateProblem::None, text.c_str());
            QVERIFY2(bits(reading.value) == bits(value),
                     qPrintable(QString::fromStdString(text) + " is not " + hex(value)));
        }
        QVERIFY2(readCoordinate(exact).exact, exact.c_str());
        // Checks the writing without the reading: had both erred alike, the round trip above would
        // not show it.
        QVERIFY2(writtenValue(exact) == exactly(value), exact.c_str());
        // A digit beyond the exact value makes it another number.
        if (exact.find('e') == std::string::npos) {
            // 150 becomes 150.1, since 1501 would again be a double, and 0.5 becomes 0.51.
            // Scientific forms are left out because the digit would land in the exponent.
            const std::string longer = exact + (exact.find('.') == std::string::npos ? ".1" : "1");
            QVERIFY2(!readCoordinate(longer).exact, longer.c_str());
        }
    }
}

QTEST_APPLESS_MAIN(tst_CoordinateText)
#include "tst_coordinatetext.moc"

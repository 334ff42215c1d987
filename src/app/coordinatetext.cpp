#include "coordinatetext.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isHexDigit(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int hexDigitValue(char c)
{
    return isDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10;
}

// A number as 0.d1d2d3... times a power of its base: the digits without
// leading or trailing zeros (none at all for zero), and the exponent. Two
// numbers of one base are equal exactly when their significands are.
struct Significand
{
    std::string digits;
    long long exponent = 0;

    bool operator==(const Significand&) const = default;
};

// The exponent after the mark, which may be far beyond any double's; it
// saturates long before it could overflow, and then tells as well as the
// whole one how far out of range the number is.
long long writtenExponent(std::string_view text)
{
    constexpr long long saturated = 1'000'000'000'000;
    std::size_t at = 0;
    const bool negative = at < text.size() && text[at] == '-';
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        ++at;
    long long exponent = 0;
    for (; at < text.size(); ++at)
        exponent = std::min(exponent * 10 + (text[at] - '0'), saturated);
    return negative ? -exponent : exponent;
}

// The significand of a number that std::from_chars has read, without its
// sign: decimal digits in base 10, or hexadecimal ones in base 2.
Significand significandOf(std::string_view number, bool hex)
{
    Significand s;
    std::size_t integerDigits = std::string_view::npos;
    std::size_t at = 0;
    for (; at < number.size(); ++at) {
        const char c = number[at];
        if ((c | 0x20) == (hex ? 'p' : 'e'))
            break;
        if (c == '.') {
            integerDigits = s.digits.size();
        } else if (hex) {
            const int value = hexDigitValue(c);
            for (int bit = 3; bit >= 0; --bit)
                s.digits += static_cast<char>('0' + ((value >> bit) & 1));
        } else {
            s.digits += c;
        }
    }
    if (integerDigits == std::string_view::npos)
        integerDigits = s.digits.size();
    const long long exponent = at < number.size() ? writtenExponent(number.substr(at + 1)) : 0;
    s.exponent = static_cast<long long>(integerDigits) + exponent;

    const std::size_t first = s.digits.find_first_not_of('0');
    if (first == std::string::npos)
        return Significand();
    s.digits.erase(0, first);
    s.exponent -= static_cast<long long>(first);
    s.digits.erase(s.digits.find_last_not_of('0') + 1);
    return s;
}

// Room for a sign, 767 significant digits, the point and an exponent.
using Buffer = std::array<char, 800>;

std::string_view written(const Buffer& buffer, std::to_chars_result result)
{
    return std::string_view(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data()));
}

std::string_view withoutSign(std::string_view text)
{
    return !text.empty() && text.front() == '-' ? text.substr(1) : text;
}

// 767 significant digits hold every double exactly.
Significand exactDecimalSignificand(double value)
{
    Buffer buffer;
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::scientific, 766);
    return significandOf(withoutSign(written(buffer, result)), false);
}

Significand binarySignificand(double value)
{
    Buffer buffer;
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::hex);
    return significandOf(withoutSign(written(buffer, result)), true);
}

CoordinateReading failed(CoordinateProblem problem, std::size_t where = 0)
{
    CoordinateReading reading;
    reading.problem = problem;
    reading.where = where;
    return reading;
}

} // namespace

CoordinateReading readCoordinate(std::string_view text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isSpace(text[begin]))
        ++begin;
    while (end > begin && isSpace(text[end - 1]))
        --end;
    if (begin == end)
        return failed(CoordinateProblem::Empty);

    std::size_t at = begin;
    const bool negative = text[at] == '-';
    if (text[at] == '-' || text[at] == '+')
        ++at;
    const bool hex = end - at > 1 && text[at] == '0' && (text[at + 1] | 0x20) == 'x';
    if (hex)
        at += 2;
    // std::from_chars takes a minus sign of its own, and reads "inf" and
    // "nan" in hexadecimal too: a number starts with a digit or a point.
    if (at == end || (hex && !isHexDigit(text[at]) && text[at] != '.') || text[at] == '-' || text[at] == '+')
        return failed(CoordinateProblem::NotANumber);

    double magnitude = 0;
    const char* first = text.data() + at;
    const auto [stop, error] = std::from_chars(first, text.data() + end, magnitude,
                                               hex ? std::chars_format::hex : std::chars_format::general);
    if (error == std::errc::invalid_argument)
        return failed(CoordinateProblem::NotANumber);
    const auto stopAt = static_cast<std::size_t>(stop - text.data());
    if (stopAt != end) {
        const bool decimalComma = !hex && text[stopAt] == ',' && stopAt + 1 < end && isDigit(text[stopAt + 1]);
        return failed(decimalComma ? CoordinateProblem::DecimalComma : CoordinateProblem::TrailingText, stopAt);
    }

    const Significand typed = significandOf(std::string_view(first, static_cast<std::size_t>(stop - first)), hex);
    // Beyond the range the number is either at least 1 or less than it,
    // far on either side.
    if (error == std::errc::result_out_of_range)
        return failed(typed.exponent > 0 ? CoordinateProblem::TooLarge : CoordinateProblem::TooSmall);
    if (std::isnan(magnitude))
        return failed(CoordinateProblem::NotANumberValue);
    if (std::isinf(magnitude))
        return failed(CoordinateProblem::Infinite);

    CoordinateReading reading;
    reading.value = negative ? -magnitude : magnitude;
    reading.exact = typed == (hex ? binarySignificand(magnitude) : exactDecimalSignificand(magnitude));
    return reading;
}

std::string shortestText(double value)
{
    Buffer buffer;
    return std::string(written(buffer, std::to_chars(buffer.data(), buffer.data() + buffer.size(), value)));
}

std::string hexText(double value)
{
    Buffer buffer;
    const std::string_view digits = written(
        buffer, std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::hex));
    const std::string_view magnitude = withoutSign(digits);
    std::string text(digits.size() != magnitude.size() ? "-0x" : "0x");
    text.append(magnitude);
    return text;
}

// In positional notation for magnitudes from 1e-6 to below 1e21, where the
// zeros it adds stay few enough to count, otherwise in scientific notation.
std::string exactDecimalText(double value)
{
    const Significand exact = exactDecimalSignificand(value);
    std::string text(std::signbit(value) ? "-" : "");
    if (exact.digits.empty())
        return text.append("0");

    const std::string_view digits = exact.digits;
    const auto length = static_cast<long long>(digits.size());
    const long long exponent = exact.exponent;
    if (exponent > -6 && exponent <= 21) {
        if (exponent <= 0) {
            text.append("0.").append(static_cast<std::size_t>(-exponent), '0').append(digits);
        } else if (exponent < length) {
            const auto integerDigits = static_cast<std::size_t>(exponent);
            text.append(digits.substr(0, integerDigits)).append(".").append(digits.substr(integerDigits));
        } else {
            text.append(digits).append(static_cast<std::size_t>(exponent - length), '0');
        }
        return text;
    }

    text.append(digits.substr(0, 1));
    if (length > 1)
        text.append(".").append(digits.substr(1));
    const long long power = exponent - 1;
    const std::string magnitude = std::to_string(power < 0 ? -power : power);
    text.append(power < 0 ? "e-" : "e+");
    if (magnitude.size() < 2)
        text.append("0");
    return text.append(magnitude);
}

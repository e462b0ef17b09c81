// Exact rational numbers: normal form, arithmetic, order and text.
#include "g_rationnel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

__extension__ typedef unsigned __int128 u128;
__extension__ typedef __int128 i128;

constexpr uint64_t kUint64Max = std::numeric_limits<uint64_t>::max();
constexpr u128 kNegativeLimit = u128(1) << 63;      // magnitude of INT64_MIN
constexpr u128 kPositiveLimit = kNegativeLimit - 1;  // INT64_MAX

thread_local bool overflow_flag = false;  // each thread's computations have their own

// An exact intermediate value: sign, 128-bit magnitude, and whether the
// computation that produced it left 128 bits.
struct Wide {
    bool negative;
    u128 magnitude;
    bool overflow;
};

// Returns the exact value of n.
Wide wide(int64_t n)
{
    uint64_t magnitude = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
    return {n < 0, magnitude, false};
}

// Returns a with its sign flipped.
Wide negated(Wide a)
{
    a.negative = !a.negative;
    return a;
}

// Returns a times an unsigned factor.
Wide times(Wide a, u128 factor)
{
    Wide r{a.negative, 0, a.overflow};
    r.overflow |= __builtin_mul_overflow(a.magnitude, factor, &r.magnitude);
    return r;
}

// Returns a times b.
Wide times(Wide a, Wide b)
{
    Wide r = times(a, b.magnitude);
    r.negative = a.negative != b.negative;
    r.overflow |= b.overflow;
    return r;
}

// Returns a + b.
Wide plus(Wide a, Wide b)
{
    Wide r{a.negative, 0, a.overflow || b.overflow};
    if (a.negative == b.negative) {
        r.overflow |= __builtin_add_overflow(a.magnitude, b.magnitude, &r.magnitude);
    } else if (a.magnitude >= b.magnitude) {
        r.magnitude = a.magnitude - b.magnitude;
    } else {
        r.negative = b.negative;
        r.magnitude = b.magnitude - a.magnitude;
    }
    return r;
}

// Greatest common divisor of two 128-bit values (0 only when both are 0).
u128 gcd128(u128 a, u128 b)
{
    while (b != 0) {
        if ((a >> 64) == 0 && (b >> 64) == 0)
            return pgcd(static_cast<uint64_t>(a), static_cast<uint64_t>(b));
        u128 r = a % b;
        a = b;
        b = r;
    }
    return a;
}

// Returns "NaN" and raises the overflow flag.
g_rationnel overflowed()
{
    overflow_flag = true;
    return g_rationnel(int64_t{0}, uint64_t{0});
}

// Returns the normal form of n / d, or "NaN" with the overflow flag raised
// when the reduced value does not fit the 64-bit fields.
g_rationnel reduce(Wide n, u128 d)
{
    if (n.overflow)
        return overflowed();
    if (d == 0)
        return g_rationnel(int64_t{n.magnitude == 0 ? 0 : (n.negative ? -1 : 1)}, uint64_t{0});
    if (n.magnitude == 0)
        return g_rationnel();
    u128 g = gcd128(n.magnitude, d);
    u128 magnitude = n.magnitude / g;
    d /= g;
    if (d > kUint64Max || magnitude > (n.negative ? kNegativeLimit : kPositiveLimit))
        return overflowed();
    uint64_t m = static_cast<uint64_t>(magnitude);
    int64_t numerator = n.negative ? static_cast<int64_t>(0 - m) : static_cast<int64_t>(m);
    return g_rationnel(numerator, static_cast<uint64_t>(d));
}

// Returns r with its numerator negated (finite or not).
g_rationnel opposite(const g_rationnel& r)
{
    return reduce(negated(wide(r.numerateur())), r.denominateur());
}

// Returns -1, 0 or 1 for a below, equal to or above b, and 2 when "NaN" is
// compared with a finite value.
int order(const g_rationnel& a, const g_rationnel& b)
{
    if (a.finite() && b.finite()) {
        i128 left = i128(a.numerateur()) * i128(b.denominateur());
        i128 right = i128(b.numerateur()) * i128(a.denominateur());
        return left < right ? -1 : (left > right ? 1 : 0);
    }
    if (!a.finite() && !b.finite())
        return a.numerateur() < b.numerateur() ? -1 : (a.numerateur() > b.numerateur() ? 1 : 0);
    const int64_t infinite = a.finite() ? -b.numerateur() : a.numerateur();
    return infinite == 0 ? 2 : static_cast<int>(infinite);
}

// Returns a + b, or a - b when subtract is true.
g_rationnel sum(const g_rationnel& a, const g_rationnel& b, bool subtract)
{
    if (a.finite() && b.finite()) {
        const uint64_t g = pgcd(a.denominateur(), b.denominateur());
        const uint64_t a_share = b.denominateur() / g;  // common / a's denominator
        const uint64_t b_share = a.denominateur() / g;  // common / b's denominator
        Wide right = times(wide(b.numerateur()), b_share);
        if (subtract)
            right = negated(right);
        return reduce(plus(times(wide(a.numerateur()), a_share), right),
                      u128(a_share) * a.denominateur());
    }
    if (a.finite())
        return subtract ? opposite(b) : b;
    if (b.finite())
        return a;
    const bool same = a.numerateur() == b.numerateur();
    if (subtract)
        return same ? g_rationnel(int64_t{0}, uint64_t{0}) : a;
    return same ? a : g_rationnel(int64_t{0}, uint64_t{0});
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction and normal form

g_rationnel::g_rationnel() : num(0), den(1) {}
g_rationnel::g_rationnel(int64_t n) : num(n), den(1) {}
g_rationnel::g_rationnel(int32_t n) : num(n), den(1) {}
g_rationnel::g_rationnel(int64_t n, uint64_t d) : num(n), den(d) { normalise(); }

g_rationnel::g_rationnel(double x) : g_rationnel(static_cast<long double>(x)) {}

// For 0 <= x < 128, with t the integer part of x and s = 128 / (t + 1): the
// numerator is x * s and the denominator s, both truncated, then reduced.
// This is exact to a multiple of 1/s when s is whole (t = 0, 1, 3, ..., 127)
// and coarse otherwise (2.5 gives 53/21). Negative values mirror positive
// ones; 128 and above give "+INFINITY", NaN gives "NaN".
g_rationnel::g_rationnel(long double x) : num(0), den(1)
{
    if (std::isnan(x)) {
        den = 0;
        return;
    }
    if (x < 0) {
        *this = opposite(g_rationnel(-x));
        return;
    }
    if (x >= 128) {
        num = 1;
        den = 0;
        return;
    }
    const int64_t t = static_cast<int64_t>(x);
    const long double s = 128.0L / static_cast<long double>(t + 1);
    num = static_cast<int64_t>(x * s);
    den = static_cast<uint64_t>(s);
    normalise();
}

g_rationnel& g_rationnel::operator=(int64_t n)
{
    num = n;
    den = 1;
    return *this;
}

g_rationnel& g_rationnel::operator=(int32_t n) { return *this = int64_t{n}; }

g_rationnel& g_rationnel::operator=(double x) { return *this = g_rationnel(x); }

g_rationnel& g_rationnel::operator=(long double x) { return *this = g_rationnel(x); }

void g_rationnel::numerateur(int64_t n)
{
    num = n;
    normalise();
}

void g_rationnel::numerateur(int32_t n) { numerateur(int64_t{n}); }

void g_rationnel::denominateur(uint64_t d)
{
    den = d;
    normalise();
}

void g_rationnel::normalise()
{
    if (den == 0) {
        num = num > 0 ? 1 : (num < 0 ? -1 : 0);
        return;
    }
    const bool negative = num < 0;
    const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(num) : static_cast<uint64_t>(num);
    const uint64_t g = pgcd(magnitude, den);  // den itself when the numerator is 0
    const uint64_t reduced = magnitude / g;
    num = negative ? static_cast<int64_t>(0 - reduced) : static_cast<int64_t>(reduced);
    den /= g;
}

int64_t g_rationnel::entier() const
{
    if (den == 0)
        return num == 1 ? 255 : 0;
    return static_cast<int64_t>(i128(num) / i128(den));
}

long double g_rationnel::flottant() const
{
    if (den == 0)
        return num == 1 ? std::numeric_limits<long double>::infinity()
                        : std::numeric_limits<long double>::quiet_NaN();
    return static_cast<long double>(num) / static_cast<long double>(den);
}

bool g_rationnel_overflowed() { return overflow_flag; }

void g_rationnel_clear_overflow() { overflow_flag = false; }

// Reads the digits of a text that checkdouble accepted: every digit of the
// integer and fraction parts joins one mantissa, each fraction digit lowers
// the power of ten by one. Zeros are held back until a later non-zero digit
// needs them, so trailing zeros cost nothing.
g_rationnel g_rationnel_from_decimal(const String& text, char separator, bool* ok)
{
    bool ignored;
    if (ok == nullptr)
        ok = &ignored;
    *ok = false;
    const g_rationnel not_a_number(int64_t{0}, uint64_t{0});
    if (!checkdouble(text, separator))
        return not_a_number;

    std::size_t i = 0;
    while (text[i] == ' ')
        ++i;
    const bool negative = text[i] == '-';
    if (negative)
        ++i;

    Wide mantissa{false, 0, false};
    int64_t power = 0;           // mantissa * 10^power is the value
    int64_t held_zeros = 0;      // zeros not yet multiplied into the mantissa
    bool in_fraction = false;
    for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
        const char c = text[i];
        if (c == separator) {
            in_fraction = true;
            continue;
        }
        if (in_fraction)
            --power;
        if (c == '0' && mantissa.magnitude != 0) {
            ++held_zeros;
            continue;
        }
        for (; held_zeros > 0; --held_zeros)
            mantissa = times(mantissa, 10);
        mantissa = plus(times(mantissa, 10), wide(c - '0'));
    }
    power += held_zeros;

    if (i < text.size()) {  // exponent
        ++i;
        const bool exponent_negative = text[i] == '-';
        if (text[i] == '-' || text[i] == '+')
            ++i;
        // Saturates far beyond any text length, so that the digits' own
        // power (at most the length of the text) can never bring a capped
        // exponent back into range.
        const int64_t cap = 1000000000000000;
        int64_t exponent = 0;
        for (; i < text.size(); ++i)
            exponent = std::min(cap, exponent * 10 + (text[i] - '0'));
        power += exponent_negative ? -exponent : exponent;
    }

    if (mantissa.magnitude == 0 && !mantissa.overflow) {
        *ok = true;
        return g_rationnel();
    }
    mantissa.negative = negative;
    if (power > 38 || power < -38)  // 10^39 does not fit 128 bits
        return overflowed();
    u128 scale = 1;
    for (int64_t k = 0; k < (power < 0 ? -power : power); ++k)
        scale *= 10;
    const g_rationnel value = power >= 0 ? reduce(times(mantissa, scale), 1) : reduce(mantissa, scale);
    *ok = value.finite();
    return value;
}

// ---------------------------------------------------------------------------
// Arithmetic. The integer forms are the rational forms with n/1.

g_rationnel operator*(const g_rationnel& a, const g_rationnel& b)
{
    return reduce(times(wide(a.numerateur()), wide(b.numerateur())),
                  u128(a.denominateur()) * b.denominateur());
}

// Dividing by a negative value moves its sign onto the numerator.
g_rationnel operator/(const g_rationnel& a, const g_rationnel& b)
{
    Wide dividend = wide(a.numerateur());
    const Wide divisor = wide(b.numerateur());
    if (divisor.negative)
        dividend = negated(dividend);
    return reduce(times(dividend, b.denominateur()), divisor.magnitude * a.denominateur());
}

g_rationnel operator+(const g_rationnel& a, const g_rationnel& b) { return sum(a, b, false); }
g_rationnel operator-(const g_rationnel& a, const g_rationnel& b) { return sum(a, b, true); }

g_rationnel operator*(const g_rationnel& a, int64_t n) { return a * g_rationnel(n); }
g_rationnel operator*(int64_t n, const g_rationnel& a) { return g_rationnel(n) * a; }
g_rationnel operator*(const g_rationnel& a, int32_t n) { return a * g_rationnel(n); }
g_rationnel operator*(int32_t n, const g_rationnel& a) { return g_rationnel(n) * a; }
g_rationnel operator/(const g_rationnel& a, int64_t n) { return a / g_rationnel(n); }
g_rationnel operator/(int64_t n, const g_rationnel& a) { return g_rationnel(n) / a; }
g_rationnel operator/(const g_rationnel& a, int32_t n) { return a / g_rationnel(n); }
g_rationnel operator/(int32_t n, const g_rationnel& a) { return g_rationnel(n) / a; }
g_rationnel operator+(const g_rationnel& a, int64_t n) { return a + g_rationnel(n); }
g_rationnel operator+(int64_t n, const g_rationnel& a) { return g_rationnel(n) + a; }
g_rationnel operator+(const g_rationnel& a, int32_t n) { return a + g_rationnel(n); }
g_rationnel operator+(int32_t n, const g_rationnel& a) { return g_rationnel(n) + a; }
g_rationnel operator-(const g_rationnel& a, int64_t n) { return a - g_rationnel(n); }
g_rationnel operator-(int64_t n, const g_rationnel& a) { return g_rationnel(n) - a; }
g_rationnel operator-(const g_rationnel& a, int32_t n) { return a - g_rationnel(n); }
g_rationnel operator-(int32_t n, const g_rationnel& a) { return g_rationnel(n) - a; }

// ---------------------------------------------------------------------------
// Equality and order

bool operator==(const g_rationnel& a, const g_rationnel& b)
{
    return a.numerateur() == b.numerateur() && a.denominateur() == b.denominateur();
}

bool operator!=(const g_rationnel& a, const g_rationnel& b) { return !(a == b); }
bool operator<(const g_rationnel& a, const g_rationnel& b) { return order(a, b) == -1; }

bool operator<=(const g_rationnel& a, const g_rationnel& b)
{
    const int o = order(a, b);
    return o == -1 || o == 0;
}

bool operator>(const g_rationnel& a, const g_rationnel& b) { return order(a, b) == 1; }

bool operator>=(const g_rationnel& a, const g_rationnel& b)
{
    const int o = order(a, b);
    return o == 1 || o == 0;
}

// ---------------------------------------------------------------------------
// Divisors and multiples

uint64_t pgcd(uint64_t a, uint64_t b)
{
    while (b != 0) {
        const uint64_t r = a % b;
        a = b;
        b = r;
    }
    return a;
}

uint64_t ppcm(uint64_t a, uint64_t b)
{
    if (a == 0 || b == 0)
        return 0;
    uint64_t result;
    if (__builtin_mul_overflow(a / pgcd(a, b), b, &result)) {
        overflow_flag = true;
        return 0;
    }
    return result;
}

namespace {

// Least common multiple in 128 bits (cannot overflow); 0 when either is 0.
u128 ppcm128(uint64_t a, uint64_t b)
{
    if (a == 0 || b == 0)
        return 0;
    return u128(a / pgcd(a, b)) * b;
}

}  // namespace

g_rationnel g_rationnel_abs(const g_rationnel& r)
{
    Wide n = wide(r.numerateur());
    n.negative = false;
    return reduce(n, r.denominateur());
}

g_rationnel g_rationnel_pgcd(const g_rationnel& r, const g_rationnel& s)
{
    const uint64_t n = pgcd(wide(r.numerateur()).magnitude, wide(s.numerateur()).magnitude);
    return reduce(Wide{false, n, false}, pgcd(r.denominateur(), s.denominateur()));
}

g_rationnel g_rationnel_ppcm(const g_rationnel& r, const g_rationnel& s)
{
    const u128 n = ppcm128(wide(r.numerateur()).magnitude, wide(s.numerateur()).magnitude);
    return reduce(Wide{false, n, false}, ppcm128(r.denominateur(), s.denominateur()));
}

// ---------------------------------------------------------------------------
// Text

String g_rationnel2S(const g_rationnel& r)
{
    if (r.denominateur() == 0)
        return r.numerateur() > 0 ? "+INFINITY" : (r.numerateur() < 0 ? "-INFINITY" : "NaN");
    if (r.denominateur() == 1)
        return longlong2S(r.numerateur());
    return "(" + longlong2S(r.numerateur()) + "/" + unslonglong2S(r.denominateur()) + ")";
}

std::ostream& operator<<(std::ostream& os, const g_rationnel& r) { return os << g_rationnel2S(r); }

// Exact rational numbers.
//
// A g_rationnel is a signed 64-bit numerator over an unsigned 64-bit
// denominator, always in normal form:
//   - denominator not 0: numerator and denominator have no common divisor
//     but 1, and zero is 0/1;
//   - denominator 0: numerator 1 is "+INFINITY", -1 is "-INFINITY" and 0 is
//     "NaN" (what division by zero gives).
// Equal values therefore have equal fields.
//
// Overflow. Every operation computes its exact result in 128-bit arithmetic
// and reduces it before storing it, so no intermediate product can wrap and
// comparisons never overflow. When the reduced result itself does not fit
// the 64-bit fields, the operation returns "NaN" and raises a sticky
// overflow flag of the calling thread, which stays raised until that thread
// calls g_rationnel_clear_overflow():
//
//     g_rationnel_clear_overflow();
//     ... any sequence of arithmetic ...
//     if (g_rationnel_overflowed()) refuse the computation;
//
// Operations whose result fits are exact and never touch the flag.
#pragma once

#include <cstdint>
#include <ostream>

#include "Stringpp.h"

class g_rationnel {
public:
    g_rationnel();                                         // 0/1
    g_rationnel(int64_t n);                                // n/1
    g_rationnel(int32_t n);                                // n/1
    // n/d, normalised; d = 0 gives "+INFINITY", "-INFINITY" or "NaN" by the
    // sign of n. One form serves every integer width (a 32-bit pair beside it
    // would make mixed calls such as (int64_t, 2u) ambiguous).
    g_rationnel(int64_t n, uint64_t d);
    // An approximation of x (see g_rationnel.cpp): a multiple of 1/128 for
    // |x| < 1, of 1/64 for 1 <= |x| < 2, "+INFINITY" from 128 upward.
    // Exact constants are built with g_rationnel_from_decimal instead.
    g_rationnel(double x);
    g_rationnel(long double x);

    g_rationnel& operator=(int64_t n);
    g_rationnel& operator=(int32_t n);
    g_rationnel& operator=(double x);
    g_rationnel& operator=(long double x);

    int64_t numerateur() const { return num; }
    uint64_t denominateur() const { return den; }
    // Set one field, then normalise.
    void numerateur(int64_t n);
    void numerateur(int32_t n);
    void denominateur(uint64_t d);

    // Brings the value into normal form.
    void normalise();
    // Integer part, truncated toward zero; "+INFINITY" gives 255, "-INFINITY"
    // and "NaN" give 0.
    int64_t entier() const;
    // The value as a long double; "+INFINITY" gives +inf, "-INFINITY" and
    // "NaN" give a quiet NaN.
    long double flottant() const;

    // True when the denominator is not 0.
    bool finite() const { return den != 0; }

private:
    int64_t num;
    uint64_t den;
};

// Sticky overflow flag of the calling thread: true when an operation of that
// thread since its last clear had an exact result that does not fit 64 bits
// (that operation returned "NaN").
bool g_rationnel_overflowed();
void g_rationnel_clear_overflow();

// The exact value of a decimal number text of the form that checkdouble
// accepts with the given separator: optional leading blanks, optional "-",
// digits, optional separator and digits, optional e/E, optional sign and
// exponent digits. "2.5" gives 5/2, "1.5e-3" gives 3/2000. *ok (when ok is
// not null) is set to false, and "NaN" returned, when the text is not of that
// form or when its value does not fit 64 bits (the latter also raises the
// overflow flag).
g_rationnel g_rationnel_from_decimal(const String& text, char separator, bool* ok);

g_rationnel operator*(const g_rationnel& a, const g_rationnel& b);
g_rationnel operator*(const g_rationnel& a, int64_t n);
g_rationnel operator*(int64_t n, const g_rationnel& a);
g_rationnel operator*(const g_rationnel& a, int32_t n);
g_rationnel operator*(int32_t n, const g_rationnel& a);

g_rationnel operator/(const g_rationnel& a, const g_rationnel& b);
g_rationnel operator/(const g_rationnel& a, int64_t n);
g_rationnel operator/(int64_t n, const g_rationnel& a);
g_rationnel operator/(const g_rationnel& a, int32_t n);
g_rationnel operator/(int32_t n, const g_rationnel& a);

g_rationnel operator+(const g_rationnel& a, const g_rationnel& b);
g_rationnel operator+(const g_rationnel& a, int64_t n);
g_rationnel operator+(int64_t n, const g_rationnel& a);
g_rationnel operator+(const g_rationnel& a, int32_t n);
g_rationnel operator+(int32_t n, const g_rationnel& a);

g_rationnel operator-(const g_rationnel& a, const g_rationnel& b);
g_rationnel operator-(const g_rationnel& a, int64_t n);
g_rationnel operator-(int64_t n, const g_rationnel& a);
g_rationnel operator-(const g_rationnel& a, int32_t n);
g_rationnel operator-(int32_t n, const g_rationnel& a);

// Field equality: "NaN" equals "NaN".
bool operator==(const g_rationnel& a, const g_rationnel& b);
bool operator!=(const g_rationnel& a, const g_rationnel& b);
// Numeric order of finite values; "-INFINITY" lies below and "+INFINITY"
// above every finite value; "NaN" against a finite value is false both ways;
// non-finite values compare by numerator ("-INFINITY" < "NaN" < "+INFINITY").
bool operator<(const g_rationnel& a, const g_rationnel& b);
bool operator<=(const g_rationnel& a, const g_rationnel& b);
bool operator>(const g_rationnel& a, const g_rationnel& b);
bool operator>=(const g_rationnel& a, const g_rationnel& b);

// Greatest common divisor by Euclid; pgcd(a, 0) is a, pgcd(0, 0) is 0.
uint64_t pgcd(uint64_t a, uint64_t b);
// Least common multiple, (a / pgcd(a, b)) * b; 0 when either is 0. A result
// beyond 64 bits raises the overflow flag and gives 0.
uint64_t ppcm(uint64_t a, uint64_t b);

// r with a non-negative numerator ("-INFINITY" becomes "+INFINITY").
g_rationnel g_rationnel_abs(const g_rationnel& r);
// pgcd (ppcm) of the numerators' absolute values over pgcd (ppcm) of the
// denominators, normalised.
g_rationnel g_rationnel_pgcd(const g_rationnel& r, const g_rationnel& s);
g_rationnel g_rationnel_ppcm(const g_rationnel& r, const g_rationnel& s);

// Text form: "+INFINITY", "-INFINITY" or "NaN" for denominator 0; the signed
// numerator for denominator 1; otherwise "(" numerator "/" denominator ")".
std::ostream& operator<<(std::ostream& os, const g_rationnel& r);
String g_rationnel2S(const g_rationnel& r);

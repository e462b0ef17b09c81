// Pauses, a processor-time stopwatch and calendar arithmetic.
#include "g_time.h"

#include <cerrno>
#include <ctime>
#include <sys/resource.h>
#include <sys/time.h>
#include <unistd.h>

void g_usleep(int microseconds)
{
    // The +1 makes any request above -1000 sleep at least 1 ms: 999 gives 1 ms, 2500 gives 3 ms;
    // only -1000 and below return at once.
    const int64_t milliseconds = microseconds / 1000 + 1;
    if (milliseconds <= 0)
        return;
    timespec pause{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    // When a signal interrupts, nanosleep writes the time still to sleep back into pause, so the
    // loop resumes with the remainder instead of cutting the pause short.
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
}

// ---------------------------------------------------------------------------
// Stopwatch

namespace {

// Returns the user processor time of the process in milliseconds, wrapped to
// 32 bits.
int32_t user_time_ms()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const uint64_t ms = static_cast<uint64_t>(usage.ru_utime.tv_sec) * 1000u +
                        static_cast<uint64_t>(usage.ru_utime.tv_usec) / 1000u;
    return static_cast<int32_t>(static_cast<uint32_t>(ms));
}

// Returns a - b with 32-bit wrap-around.
int32_t wrapped_difference(int32_t a, int32_t b)
{
    // Unsigned subtraction wraps modulo 2^32 with no signed overflow, so the result stays right
    // across a wrap of the clock while the true interval is under 2^31 ms.
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

}  // namespace

g_chrono::g_chrono() : process(0), start(0), cumulated(0) {}

void g_chrono::Go()
{
    process = getpid();
    start = user_time_ms();
}

int32_t g_chrono::Stop() { return wrapped_difference(user_time_ms(), start); }

int32_t g_chrono::StopAndAdd()
{
    // start stays put, so call Go before each StopAndAdd, or the time since the earlier Go is
    // added again.
    cumulated = static_cast<int32_t>(static_cast<uint32_t>(cumulated) +
                                     static_cast<uint32_t>(wrapped_difference(user_time_ms(), start)));
    return cumulated;
}

int32_t g_chrono::Get()
{
    // Multiplying before dividing keeps the fraction: with CLOCKS_PER_SEC at 1000000, a clock of
    // 2500000 gives 2500 ms.
    const uint64_t ms = static_cast<uint64_t>(clock()) * 1000u / CLOCKS_PER_SEC;
    return wrapped_difference(static_cast<int32_t>(static_cast<uint32_t>(ms)), start);
}

int32_t g_chrono::CumulGet() { return cumulated; }

int32_t g_chrono::resolution() { return 1000; }

// ---------------------------------------------------------------------------
// Calendar

namespace {

const char* const kDayNames[7] = {"Lundi", "Mardi", "Mercredi", "Jeudi", "Vendredi", "Samedi", "Dimanche"};
const char* const kMonthNames[12] = {"Janvier", "Fevrier", "Mars",      "Avril",   "Mai",      "Juin",
                                     "Juillet", "Aout",    "Septembre", "Octobre", "Novembre", "Decembre"};

// Day number of 1 January of year y (y >= 1), in 64 bits.
int64_t first_day_of_year(int64_t y)
{
    // The division terms count the leap years 1 to y, so y's own leap day and one more come off:
    // for 1970, 719050 + 492 - 19 + 4 - 0 - 1 = 719526.
    return 365 * y + y / 4 - y / 100 + y / 400 - g_annee_bissextile(static_cast<int>(y)) - 1;
}

}  // namespace

int g_annee_bissextile(int year)
{
    return ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0) ? 1 : 0;
}

int g_nb_jours_annee_courante(int day, int month, int year)
{
    // Days before the month as if February had 30 days: March gives 93 - 1 - 31 = 61, August 248 -
    // 0 - 34 = 214.
    const int64_t before = month <= 7 ? 31 * int64_t{month} - (int64_t{month} - 1) / 2 - 31
                                      : 31 * int64_t{month} - (int64_t{month} - 8) / 2 - 34;
    // From March the two surplus February days come off and the leap day goes back; day - 1 makes
    // it 0-based: 1 March 2024 gives 61 + 1 - 3 + 1 = 60.
    const int64_t result = month <= 2 ? before + day - 1 : before + day - 3 + g_annee_bissextile(year);
    return static_cast<int>(result);
}

int g_nb_jours(int day, int month, int year)
{
    if (month < 1 || month > 12 || year < 1 || day < 1 || day > 31)
        return -1;
    const int64_t n = first_day_of_year(year) + g_nb_jours_annee_courante(day, month, year);
    return n > INT32_MAX ? -1 : static_cast<int>(n);
}

// The year is estimated from the mean length of a year, corrected once when
// the estimate is one year short, then the months are counted off.
void g_datecomplete(int n, int* day, int* month, int* year)
{
    // Truncation can land one year early near 1 January: day 719526 gives 1969.997, so y is 1969.
    int64_t y = static_cast<int64_t>(n / 365.242191);
    const int64_t first = y >= 1 ? first_day_of_year(y) : -1;  // as g_nb_jours(1, 1, y)
    const int64_t r = int64_t{n} - first;
    int64_t d = r + 1;
    const int leap = g_annee_bissextile(static_cast<int>(y));
    if ((leap && d > 366) || (!leap && d > 365)) {
        // Taking year y's length off r + 1 gives the day in the next year: for 719526, r is 365
        // past 1969's first day 719161, so d becomes 1 and y 1970.
        d = leap ? r - 365 : r - 364;
        ++y;
    }
    int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (g_annee_bissextile(static_cast<int>(y)))
        lengths[1] = 29;
    int m = 1;
    while (d > lengths[m - 1] && m < 12) {
        d -= lengths[m - 1];
        ++m;
    }
    *day = static_cast<int>(d);
    *month = m;
    *year = static_cast<int>(y);
}

int g_numero_semaine(int n)
{
    int day, month, year;
    g_datecomplete(n, &day, &month, &year);
    const int64_t j = g_nb_jours(1, 1, year);
    // j % 7 is the weekday of 1 January, Monday 0, so k counts days to the first Monday; 7 means 1
    // January is a Monday, as day 739249 in 2024.
    const int64_t k = 7 - j % 7;
    if (k == 7)
        return static_cast<int>((n - j + 7) / 7);
    // Days before the first Monday give a quotient of 0; they become week 1 when k is 4 or more.
    return static_cast<int>((n - (j + k) + 7) / 7 + (k >= 4 ? 1 : 0));
}

void g_date_of_seconds(int64_t utc_seconds, int* seconds, int* minutes, int* hours, int* day,
                       int* month, int* year)
{
    // Shifting by 23 hours and adding 719527 amounts to UTC+1: 82800 seconds gives 2 January 1970
    // at 00:00:00.
    const int64_t t = utc_seconds - 82800;  // 23 hours: day numbers below start one day later
    const int64_t s = t % 86400;
    g_datecomplete(static_cast<int>(t / 86400 + 719527), day, month, year);
    *seconds = static_cast<int>(s % 60);
    *minutes = static_cast<int>((s / 60) % 60);
    *hours = static_cast<int>(s / 3600);
}

void g_date_aujourdhui(int* seconds, int* minutes, int* hours, int* day, int* month, int* year)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    g_date_of_seconds(static_cast<int64_t>(now.tv_sec), seconds, minutes, hours, day, month, year);
}

String g_time_jour(int index) { return index >= 0 && index < 7 ? String(kDayNames[index]) : String(); }

String g_time_mois(int index) { return index >= 0 && index < 12 ? String(kMonthNames[index]) : String(); }

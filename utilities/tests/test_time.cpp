// Calendar arithmetic, day and month names, the stopwatch and the pause.
#include <gtest/gtest.h>

#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <vector>

#include "g_time.h"

namespace {

TEST(Calendar, LeapYears)
{
    const struct {
        int year, leap;
    } cases[] = {{1900, 0}, {2000, 1}, {2023, 0}, {2024, 1}, {1, 0}, {4, 1}, {2100, 0}, {2400, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(g_annee_bissextile(c.year), c.leap) << c.year;
}

TEST(Calendar, DayNumbers)
{
    const struct {
        int day, month, year, number;
    } cases[] = {
        {1, 1, 1970, 719526}, {1, 1, 2024, 739249}, {31, 12, 2024, 739614}, {3, 1, 1, 366},
        {0, 1, 2024, -1},     {1, 13, 2024, -1},    {1, 0, 2024, -1},       {1, 1, 0, -1},
        {32, 1, 2024, -1},    {1, 1, -5, -1},       {1, 1, INT_MAX, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(g_nb_jours(c.day, c.month, c.year), c.number) << c.day << "/" << c.month << "/" << c.year;
    EXPECT_EQ(g_nb_jours(1, 1, 2024) % 7, 0);  // a Monday
    EXPECT_EQ(g_nb_jours(31, 2, 2023), g_nb_jours(3, 3, 2023));

    EXPECT_EQ(g_nb_jours_annee_courante(1, 1, 2023), 0);
    EXPECT_EQ(g_nb_jours_annee_courante(1, 3, 2023), 59);
    EXPECT_EQ(g_nb_jours_annee_courante(1, 3, 2024), 60);
    EXPECT_EQ(g_nb_jours_annee_courante(1, 8, 2023), 212);
    EXPECT_EQ(g_nb_jours_annee_courante(31, 12, 2024), 365);
}

TEST(Calendar, DatesFromDayNumbers)
{
    int day = 0, month = 0, year = 0;
    g_datecomplete(719526, &day, &month, &year);
    EXPECT_EQ((std::vector<int>{day, month, year}), (std::vector<int>{1, 1, 1970}));
    g_datecomplete(739614, &day, &month, &year);
    EXPECT_EQ((std::vector<int>{day, month, year}), (std::vector<int>{31, 12, 2024}));

    // inverse of g_nb_jours over its whole exact range
    int mismatches = 0, first_mismatch = 0;
    for (int n = 366; n <= 1930304; ++n) {
        g_datecomplete(n, &day, &month, &year);
        if (g_nb_jours(day, month, year) != n && mismatches++ == 0)
            first_mismatch = n;
    }
    EXPECT_EQ(mismatches, 0) << "first at " << first_mismatch;

    // outside it the outputs need not be a date, but the month stays in range
    for (int n : {INT_MIN, -1, 0, 365, INT_MAX}) {
        g_datecomplete(n, &day, &month, &year);
        EXPECT_GE(month, 1);
        EXPECT_LE(month, 12);
    }
}

TEST(Calendar, WeekNumbers)
{
    const struct {
        int day, month, year, week;
    } cases[] = {
        {1, 1, 2024, 1},  {1, 1, 2021, 0},   {3, 1, 2021, 0},   {4, 1, 2021, 1},
        {1, 1, 2020, 1},  {31, 12, 2020, 53}, {31, 12, 2024, 53}, {8, 1, 2024, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(g_numero_semaine(g_nb_jours(c.day, c.month, c.year)), c.week)
            << c.day << "/" << c.month << "/" << c.year;
}

TEST(Calendar, DateAtUtcPlusOne)
{
    int s, m, h, day, month, year;
    g_date_of_seconds(1704065400, &s, &m, &h, &day, &month, &year);  // 2023-12-31 23:30:00 UTC
    EXPECT_EQ((std::vector<int>{s, m, h, day, month, year}), (std::vector<int>{0, 30, 0, 1, 1, 2024}));
    g_date_of_seconds(1718454645, &s, &m, &h, &day, &month, &year);  // 2024-06-15 12:30:45 UTC
    EXPECT_EQ((std::vector<int>{s, m, h, day, month, year}), (std::vector<int>{45, 30, 13, 15, 6, 2024}));

    g_date_aujourdhui(&s, &m, &h, &day, &month, &year);
    EXPECT_GE(year, 2024);
    EXPECT_TRUE(month >= 1 && month <= 12 && day >= 1 && day <= 31);
    EXPECT_TRUE(h >= 0 && h < 24 && m >= 0 && m < 60 && s >= 0 && s < 60);
}

TEST(Calendar, FrenchNames)
{
    EXPECT_EQ(g_time_jour(0), "Lundi");
    EXPECT_EQ(g_time_jour(6), "Dimanche");
    EXPECT_EQ(g_time_jour(7), "");
    EXPECT_EQ(g_time_jour(-1), "");
    EXPECT_EQ(g_time_mois(0), "Janvier");
    EXPECT_EQ(g_time_mois(1), "Fevrier");
    EXPECT_EQ(g_time_mois(7), "Aout");
    EXPECT_EQ(g_time_mois(11), "Decembre");
    EXPECT_EQ(g_time_mois(12), "");
    EXPECT_EQ(g_time_mois(-1), "");
}

TEST(Stopwatch, CumulatesUserTime)
{
    g_chrono chrono;
    EXPECT_EQ(chrono.resolution(), 1000);
    EXPECT_EQ(chrono.CumulGet(), 0);
    chrono.Go();
    volatile uint64_t spin = 0;
    for (int i = 0; i < 2000000; ++i)
        spin = spin + static_cast<uint64_t>(i);
    EXPECT_GE(chrono.Stop(), 0);
    const int32_t first = chrono.StopAndAdd();
    EXPECT_GE(first, 0);
    EXPECT_EQ(chrono.CumulGet(), first);
    EXPECT_GE(chrono.StopAndAdd(), first);
}

// The pause lasts at least (microseconds / 1000 + 1) milliseconds: never
// none, which would turn the windows' polling loops into busy loops.
// Measured on the monotonic clock, which the pause cannot end before.
TEST(Pause, LastsAtLeastItsMilliseconds)
{
    const struct {
        int microseconds, milliseconds;
    } cases[] = {{0, 1}, {1, 1}, {999, 1}, {1000, 2}, {2500, 3}, {19999, 20}};
    for (const auto& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        g_usleep(c.microseconds);
        const auto elapsed = std::chrono::steady_clock::now() - start;
        EXPECT_GE(elapsed, std::chrono::milliseconds(c.milliseconds)) << c.microseconds << " us";
    }
}

// A signal that interrupts the pause (its handler installed without
// SA_RESTART, as a program's own handlers may be) does not end it early:
// the pause goes on for the time left.
TEST(Pause, GoesOnAfterASignal)
{
    struct sigaction quiet{}, previous{};
    quiet.sa_handler = [](int) {};
    sigemptyset(&quiet.sa_mask);
    quiet.sa_flags = 0;
    ASSERT_EQ(sigaction(SIGALRM, &quiet, &previous), 0);
    // a signal every 5 ms through a pause of 30 ms
    itimerval timer{};
    timer.it_value.tv_usec = 5000;
    timer.it_interval.tv_usec = 5000;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(setitimer(ITIMER_REAL, &timer, nullptr), 0);
    g_usleep(29000);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const itimerval off{};
    setitimer(ITIMER_REAL, &off, nullptr);
    sigaction(SIGALRM, &previous, nullptr);
    EXPECT_GE(elapsed, std::chrono::milliseconds(30));
}

// An argument of -1000 or less asks for no pause at all: the call returns
// at once instead of sleeping through a wrapped-around count (run in a
// child that an alarm ends should it sleep).
TEST(Pause, ReturnsForAnyArgument)
{
    EXPECT_EXIT(
        {
            alarm(20);
            for (int us : {-1000, -5000, -1000000, INT_MIN})
                g_usleep(us);
            _exit(0);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace

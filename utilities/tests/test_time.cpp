// Calendar arithmetic, day and month names, the stopwatch and the pause.
#include <gtest/gtest.h>

#include <climits>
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

TEST(Pause, ReturnsForAnyArgument)
{
    for (int us : {0, 999, 1000, -5000})
        g_usleep(us);
    SUCCEED();
}

}  // namespace

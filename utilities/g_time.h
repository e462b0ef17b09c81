// Pauses, a processor-time stopwatch and calendar arithmetic.
//
// Wall-clock time comes from the C library (gettimeofday, clock_gettime);
// this unit defines no gettimeofday or usleep of its own.
//
// Day numbers count days with 1 January 1970 = 719526 and 1 January 2024 =
// 739249 (Gregorian rules for every year); the day number modulo 7 is the
// weekday, Monday = 0.
#pragma once

#include <cstdint>
#include <sys/types.h>

#include "Stringpp.h"

// Suspends the calling thread for (microseconds / 1000 + 1) milliseconds,
// the division truncating toward zero: 1000 gives 2 ms, 0 gives 1 ms. This is
// the pause the polling loops of the windows use between two polls.
void g_usleep(int microseconds);

// Stopwatch of the user processor time of the process, in milliseconds.
class g_chrono {
public:
    g_chrono();
    // Starts a measure: start = user processor time now.
    void Go();
    // Returns the user processor time since the last Go; changes nothing.
    int32_t Stop();
    // Adds the time since the last Go to the cumulated time; returns it.
    int32_t StopAndAdd();
    // Returns the C library's processor clock (in milliseconds) minus start.
    int32_t Get();
    // Returns the cumulated time.
    int32_t CumulGet();
    // Returns 1000: the stopwatch counts milliseconds.
    int32_t resolution();

private:
    pid_t process;
    int32_t start;
    int32_t cumulated;
};

// 1 for a Gregorian leap year, else 0.
int g_annee_bissextile(int year);
// 0-based day of the year of day/month/year (the day is not checked against
// the length of the month).
int g_nb_jours_annee_courante(int day, int month, int year);
// The day number of day/month/year; -1 when the month is outside 1..12, the
// year below 1, the day outside 1..31, or the day number beyond int range.
int g_nb_jours(int day, int month, int year);
// Writes the calendar date of day number n into *day, *month and *year.
void g_datecomplete(int n, int* day, int* month, int* year);
// Week number of day number n within its year: the days before the first
// Monday are week 1 when 1 January is a Monday to Thursday, else week 0.
int g_numero_semaine(int n);
// Writes the current time of day and date at UTC+1 (no summer time).
void g_date_aujourdhui(int* seconds, int* minutes, int* hours, int* day, int* month, int* year);
// The same for a given count of seconds since 1970-01-01 00:00 UTC.
void g_date_of_seconds(int64_t utc_seconds, int* seconds, int* minutes, int* hours, int* day,
                       int* month, int* year);
// French day name for 0 (Monday, "Lundi") to 6; "" otherwise.
String g_time_jour(int index);
// French month name for 0 ("Janvier") to 11; "" otherwise.
String g_time_mois(int index);

/* The BuDDy side of the BDD benchmark. It is written in C against BuDDy's
 * C interface: BuDDy's C++ interface defines a class named `bdd` of its own,
 * which must never meet ours in one program. */

#include <bdd.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

/* Processor time of the running thread (each run is a one-thread process),
 * in seconds: user and system time together (the kernel's exact sum; see
 * now() in bdd_bench.cpp). Unlike the wall clock, it does not count the
 * time other programs of a busy machine take. */
static double now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

/* Notes the peak of the run's data where its timed work ends (the bounded
 * rows' memory is compared over the timed work; see bdd_bench.cpp). */
void end_of_timed_work(void);

/* Starts BuDDy (inside the timed part, as our side's manager is made
 * inside it too) with room for 100000 nodes, which it grows as needed, and
 * silences its collector. A small start keeps the live nodes close together
 * and is BuDDy's fastest setting on these workloads (a start with a million
 * nodes makes n-queens up to four times slower). */
static void start_buddy(void)
{
    bdd_init(100000, 10000);
    bdd_gbc_hook(NULL);
}

/* Replaces *kept by `fresh` (a result not yet referenced). */
static void keep(BDD* kept, BDD fresh)
{
    bdd_addref(fresh);
    bdd_delref(*kept);
    *kept = fresh;
}

/* Builds the n-queens constraint of a started BuDDy with n * n variables;
 * returns it referenced. */
static BDD build_queens(int n)
{
    BDD queens = bdd_addref(bdd_true());
    for (int i = 0; i < n; ++i) { /* a queen on every row */
        BDD row = bdd_addref(bdd_false());
        for (int j = 0; j < n; ++j) keep(&row, bdd_or(row, bdd_ithvar(i * n + j)));
        keep(&queens, bdd_and(queens, row));
        bdd_delref(row);
    }
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) { /* no other queen in sight of (i, j) */
            BDD free_of = bdd_addref(bdd_true());
            for (int k = 0; k < n; ++k)
                for (int l = 0; l < n; ++l) {
                    if (k == i && l == j) continue;
                    int same_line = k == i || l == j || k - i == l - j || k - i == j - l;
                    if (!same_line) continue;
                    BDD a = bdd_addref(bdd_not(bdd_ithvar(i * n + j)));
                    BDD b = bdd_addref(bdd_not(bdd_ithvar(k * n + l)));
                    BDD pair = bdd_addref(bdd_or(a, b));
                    keep(&free_of, bdd_and(free_of, pair));
                    bdd_delref(pair);
                    bdd_delref(b);
                    bdd_delref(a);
                }
            keep(&queens, bdd_and(queens, free_of));
            bdd_delref(free_of);
        }
    return queens;
}

/* Builds the n-queens constraint; returns the seconds spent and stores the
 * number of solutions in *solutions. */
double buddy_queens(int n, double* solutions)
{
    double start = now();
    start_buddy();
    bdd_setvarnum(n * n);
    BDD queens = build_queens(n);
    double elapsed = now() - start;
    end_of_timed_work();
    *solutions = bdd_satcount(queens);
    bdd_delref(queens);
    bdd_done();
    return elapsed;
}

/* On the n-queens constraint (built untimed): the substitution of the cells
 * left of and above the last one, joined by xor, for the last cell when
 * compose is set, else the renaming that mirrors the
 * board column by column. Returns the seconds spent on that operation and
 * stores the solutions of its result in *solutions. */
double buddy_substitution(int n, int compose, double* solutions)
{
    start_buddy();
    bdd_setvarnum(n * n);
    BDD queens = build_queens(n);
    BDD result;
    double start = now();
    if (compose) {
        int last = n * n - 1;
        BDD by = bdd_addref(bdd_xor(bdd_ithvar(last - 1), bdd_ithvar(last - n)));
        result = bdd_addref(bdd_compose(queens, by, last));
        bdd_delref(by);
    } else {
        int* from = malloc(sizeof(int) * (size_t)(n * n));
        int* to = malloc(sizeof(int) * (size_t)(n * n));
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                from[i * n + j] = i * n + j;
                to[i * n + j] = i * n + (n - 1 - j);
            }
        bddPair* pairs = bdd_newpair();
        bdd_setpairs(pairs, from, to, n * n);
        result = bdd_addref(bdd_replace(queens, pairs));
        bdd_freepair(pairs);
        free(from);
        free(to);
    }
    double elapsed = now() - start;
    end_of_timed_work();
    *solutions = bdd_satcount(result);
    bdd_delref(result);
    bdd_delref(queens);
    bdd_done();
    return elapsed;
}

/* Builds one BDD per cover of a netlist. Cover c reads the variables
 * vars[first_var[c] .. first_var[c + 1] - 1] and has the rows
 * first_row[c] .. first_row[c + 1] - 1; row r is the pattern of '0', '1' and
 * '-' at patterns + first_char[r], one character per variable read; the cover
 * is the complement of its rows when negated[c]. Returns the seconds spent;
 * *nodes receives the nodes in use at the end. */
double buddy_netlist(int nb_vars, int nb_covers, const int* first_var, const int* vars,
                     const int* first_row, const int* first_char, const char* patterns,
                     const char* negated, long* nodes)
{
    double start = now();
    start_buddy();
    bdd_setvarnum(nb_vars);
    BDD* covers = malloc(sizeof(BDD) * (size_t)(nb_covers > 0 ? nb_covers : 1));
    for (int c = 0; c < nb_covers; ++c) {
        int width = first_var[c + 1] - first_var[c];
        BDD f = bdd_addref(bdd_false());
        for (int r = first_row[c]; r < first_row[c + 1]; ++r) {
            const char* row = patterns + first_char[r];
            BDD cube = bdd_addref(bdd_true());
            for (int k = 0; k < width; ++k) {
                int v = vars[first_var[c] + k];
                if (row[k] == '1') keep(&cube, bdd_and(cube, bdd_ithvar(v)));
                else if (row[k] == '0') keep(&cube, bdd_and(cube, bdd_nithvar(v)));
            }
            keep(&f, bdd_or(f, cube));
            bdd_delref(cube);
        }
        if (negated[c]) keep(&f, bdd_not(f));
        covers[c] = f;
    }
    double elapsed = now() - start;
    *nodes = bdd_getnodenum();
    for (int c = 0; c < nb_covers; ++c) bdd_delref(covers[c]);
    free(covers);
    bdd_done();
    return elapsed;
}

/* The netlist of the function workload: the cover arrays as above, plus
 * for each signal its variable (-1: none) and its defining cover (-1: none). */
struct functions_netlist {
    const int *first_var, *vars, *first_row, *first_char, *var_of, *cover_of;
    const char *patterns, *negated;
    long budget; /* live nodes past which the run gives up (exit status 3) */
    BDD* fn;    /* by signal: its function, referenced, once built */
    char* state; /* by signal: 0 not built, 1 being built, 2 built */
};

/* The function of signal s through the covers, with the very sequence of
 * operations of our side; returns it (held by fn[s]). */
static BDD global_function(struct functions_netlist* w, int s)
{
    if (w->state[s] == 2) return w->fn[s];
    if (bdd_getnodenum() > w->budget) _exit(3);
    w->state[s] = 1;
    int c = w->cover_of[s];
    BDD f;
    if (w->var_of[s] >= 0) {
        f = bdd_addref(bdd_ithvar(w->var_of[s]));
    } else if (c < 0) {
        f = bdd_addref(bdd_false());
    } else {
        int width = w->first_var[c + 1] - w->first_var[c];
        for (int k = 0; k < width; ++k) global_function(w, w->vars[w->first_var[c] + k]);
        f = bdd_addref(bdd_false());
        for (int r = w->first_row[c]; r < w->first_row[c + 1]; ++r) {
            const char* row = w->patterns + w->first_char[r];
            BDD cube = bdd_addref(bdd_true());
            for (int k = 0; k < width; ++k) {
                BDD x = w->fn[w->vars[w->first_var[c] + k]];
                if (row[k] == '1') {
                    keep(&cube, bdd_and(cube, x));
                } else if (row[k] == '0') {
                    BDD not_x = bdd_addref(bdd_not(x));
                    keep(&cube, bdd_and(cube, not_x));
                    bdd_delref(not_x);
                }
            }
            keep(&f, bdd_or(f, cube));
            bdd_delref(cube);
        }
        if (w->negated[c]) keep(&f, bdd_not(f));
    }
    w->fn[s] = f;
    w->state[s] = 2;
    return f;
}

/* Probability that f is true under uniformly random variables; memo by
 * node number (negative: not known). */
static double probability(BDD f, double* memo)
{
    if (f == bddfalse) return 0.0;
    if (f == bddtrue) return 1.0;
    if (memo[f] >= 0) return memo[f];
    double p = 0.5 * probability(bdd_low(f), memo) + 0.5 * probability(bdd_high(f), memo);
    memo[f] = p;
    return p;
}

/* Builds the function of every target signal (latch inputs, then outputs)
 * of a netlist with nb_signals signals and nb_vars variables; returns the
 * seconds spent and in *check the sum of the targets' probabilities. */
double buddy_functions(int nb_signals, int nb_vars, const int* var_of, const int* cover_of,
                       int nb_targets, const int* targets, const int* first_var,
                       const int* vars, const int* first_row, const int* first_char,
                       const char* patterns, const char* negated, long budget, double* check)
{
    double start = now();
    start_buddy();
    bdd_setvarnum(nb_vars > 0 ? nb_vars : 1);
    struct functions_netlist w = {first_var, vars, first_row, first_char, var_of, cover_of,
                                  patterns, negated, budget,
                                  malloc(sizeof(BDD) * (size_t)(nb_signals + 1)),
                                  calloc((size_t)(nb_signals + 1), 1)};
    for (int t = 0; t < nb_targets; ++t) global_function(&w, targets[t]);
    double elapsed = now() - start;
    int room = bdd_getallocnum();
    double* memo = malloc(sizeof(double) * (size_t)room);
    for (int k = 0; k < room; ++k) memo[k] = -1;
    *check = 0;
    for (int t = 0; t < nb_targets; ++t) *check += probability(w.fn[targets[t]], memo);
    free(memo);
    for (int s = 0; s < nb_signals; ++s)
        if (w.state[s] == 2) bdd_delref(w.fn[s]);
    free(w.fn);
    free(w.state);
    bdd_done();
    return elapsed;
}

/* The nodes the last multiplier made and the collections it ran (BuDDy's
 * own statistics, read after the timed part). */
static double multiplier_produced, multiplier_collections;

/* The n-bit by n-bit product, variables interleaved a0 b0 a1 b1 ...: the
 * rows of partial products a_j and b_i added in turn to the running sum by
 * ripple-carry full adders (sum: (s xor p) xor c, carry: (s and p) or
 * (c and (s xor p))), every bit of the product kept to the end, with the
 * very sequence of operations of our side. Returns the seconds spent and in
 * *check the sum of the product's values on sample inputs. */
double buddy_multiplier(int n, double* check)
{
    double start = now();
    start_buddy();
    bdd_setvarnum(2 * n);
    BDD* sum = malloc(sizeof(BDD) * (size_t)(2 * n));
    for (int k = 0; k < 2 * n; ++k) sum[k] = bdd_addref(bdd_false());
    for (int i = 0; i < n; ++i) {
        BDD carry = bdd_addref(bdd_false());
        for (int j = 0; j < n; ++j) {
            int k = i + j;
            BDD p = bdd_addref(bdd_and(bdd_ithvar(2 * j), bdd_ithvar(2 * i + 1)));
            BDD half = bdd_addref(bdd_xor(sum[k], p));
            BDD both = bdd_addref(bdd_and(sum[k], p));
            BDD through = bdd_addref(bdd_and(carry, half));
            keep(&sum[k], bdd_xor(half, carry));
            keep(&carry, bdd_or(both, through));
            bdd_delref(through);
            bdd_delref(both);
            bdd_delref(half);
            bdd_delref(p);
        }
        keep(&sum[i + n], carry);
        bdd_delref(carry);
    }
    double elapsed = now() - start;
    end_of_timed_work();
    /* the product read back on sample inputs (see our side) */
    char* values = malloc((size_t)(2 * n));
    unsigned long long seed = 12345;
    *check = 0;
    for (int sample = 0; sample < 256; ++sample) {
        for (int v = 0; v < 2 * n; ++v) {
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            values[v] = (char)((seed >> 33) & 1);
        }
        double product = 0;
        for (int k = 2 * n - 1; k >= 0; --k) {
            BDD f = sum[k];
            while (f != bddtrue && f != bddfalse) f = values[bdd_var(f)] ? bdd_high(f) : bdd_low(f);
            product = 2 * product + (f == bddtrue ? 1 : 0);
        }
        *check += product;
    }
    free(values);
    for (int k = 0; k < 2 * n; ++k) bdd_delref(sum[k]);
    free(sum);
    bddStat stats;
    bdd_stats(&stats);
    multiplier_produced = (double)stats.produced;
    multiplier_collections = (double)stats.gbcnum;
    bdd_done();
    return elapsed;
}

void buddy_multiplier_counts(double* nodes_made, double* collections)
{
    *nodes_made = multiplier_produced;
    *collections = multiplier_collections;
}

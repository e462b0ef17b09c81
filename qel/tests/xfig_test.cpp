// The XFig writer and the extents of the drawing. Every file written here
// is also converted by fig2dev, which must take it without a word.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "qel_test_util.h"
#include "required_tools.h"

namespace {

using qel_test::fig2dev;
using qel_test::read_file;
using qel_test::ToolRun;
using qel_test::read_text;
using qel_test::temp_path;

// Checks that fig2dev converts the file to EPS and to SVG with no message;
// returns the SVG text ("" when fig2dev is missing and may be).
String expect_fig2dev_accepts(const String& fig) {
    // The result stays empty when fig2dev is absent, or when only the EPS conversion runs.
    String svg;
    // A missing fig2dev is not a failure here. The conversions are simply skipped.
    if (!test_support::have_tools({"fig2dev"})) return svg;
    for (const char* language : {"eps", "svg"}) {
        const String out = fig + "." + language;
        const ToolRun run = fig2dev(fig, language, out);
        // have_tools found the tool but the run could not start, so this counts as a failure.
        if (!run.started) {
            ADD_FAILURE() << "fig2dev is not on the PATH (Debian package fig2dev)";
            return "";
        }
        // Accepting the file means exit status 0 and nothing at all on stderr, so warnings fail
        // too.
        EXPECT_EQ(run.status, 0) << fig;
        EXPECT_EQ(run.err, "") << fig;
        // Only the SVG text is kept, for tests that look inside it. The EPS file is only checked
        // for conversion.
        if (String(language) == "svg")
            svg = read_file(out);
    }
    return svg;
}

// Writes the file object as XFig and returns the text.
String xfig_text_of(const qel_tpen_fichier& f, const String& name = "out.fig") {
    // Callers that leave the default name overwrite out.fig each time. The module name passed to
    // put_xfig does not appear in the header checked in WholeFile.
    const String path = temp_path(name);
    EXPECT_TRUE(f.put_xfig(path, "unused"));
    expect_fig2dev_accepts(path);
    return read_file(path);
}

// XFig 3.2 header with a resolution of 1200 per inch. Drawing coordinates are multiplied by 1000,
// so a state at (1, 2) is centred at 1000 2000.
const String header = "#FIG 3.2\nLandscape\nCenter\nInches\nLetter\n100.00\nSingle\n-2\n1200 2\n";

// Writes one state alone. With the defaults it has no run table and no action table.
String state_xfig(const qel_tpen_etat& s, const qel_declaration_progs* runs = nullptr,
                  int nbr_runs = 0, const String* actions = nullptr, int nbr_actions = 0) {
    std::ostringstream os;
    s.put_xfig(os, runs, nbr_runs, actions, nbr_actions);
    return os.str();
}

TEST(XfigWriter, States) {
    const String a = "A";
    // Default diameter 1 gives radius 500. The circle line ends at the point one radius right of
    // the centre (1500 2000), and the name sits at 2000 - 580 = 1420.
    const qel_tpen_etat normal(1, &a, 1, 2, qel_run_instance(), nullptr);
    EXPECT_EQ(state_xfig(normal),
              " 1 3 0 1 0 7 50 -1 -1 0.000 1 0.0000 1000 2000 500 500 1000 2000 1500 2000\n"
              "4 1 0 50 -1 0 24 0.0000 4 135 780 1000 1420 A\\001\n");
    // Kind 2 adds an inner circle of radius 400 inside the outer one of 500.
    const qel_tpen_etat final_state(2, &a, 1, 2, qel_run_instance(), nullptr);
    EXPECT_EQ(state_xfig(final_state),
              " 1 3 0 1 0 7 50 -1 -1 0.000 1 0.0000 1000 2000 500 500 1000 2000 1500 2000\n"
              " 1 3 0 1 0 7 50 -1 -1 0.000 1 0.0000 1000 2000 400 400 1000 2000 1500 2000\n"
              "4 1 0 50 -1 0 24 0.0000 4 135 780 1000 1420 A\\001\n");

    // A run and two actions.
    const std::list<qel_declaration_variables> none;
    const qel_declaration_progs runs[] = {qel_declaration_progs("p", "f", "Mod", none, none, none)};
    const String actions[] = {"x", "y"};
    const std::list<int> acts{1, 0};
    // Run instance 0 refers to runs[0], whose module name Mod is written 100 below the centre, at
    // 2100.
    qel_tpen_etat running(1, &a, 1, 2, qel_run_instance(0, ""), &acts);
    // Diameter 2 gives radius 1000, which moves the name to 2000 - 1080 = 920. The actions follow
    // acts in order, y then x, 300 apart at 2100 and 2400.
    running.change_mon_diametre(2);
    EXPECT_EQ(state_xfig(running, runs, 1, actions, 2),
              " 1 3 0 1 0 7 50 -1 -1 0.000 1 0.0000 1000 2000 1000 1000 1000 2000 2000 2000\n"
              "4 1 0 50 -1 0 24 0.0000 4 135 780 1000 920 A\\001\n"
              "4 1 0 50 -1 0 24 0.0000 4 135 780 1000 2100 Mod\\001\n"
              "4 0 0 50 -1 0 24 0.0000 4 135 780 1900 2100 y\\001\n"
              "4 0 0 50 -1 0 24 0.0000 4 135 780 1900 2400 x\\001\n");
}

// A file object of synccharts model with the states (x, y) and the
// transitions given.
std::unique_ptr<qel_tpen_fichier> drawing(const std::vector<std::pair<double, double>>& states,
                                          const std::vector<qel_tpen_transition>& transitions) {
    auto f = std::make_unique<qel_tpen_fichier>();
    // Model 3 is the synccharts model. Every state is kind 1, named s0, s1 and so on in order,
    // with no run and no actions.
    f->def_modele(3);
    int i = 0;
    for (const auto& s : states) {
        const String name = "s" + std::to_string(i++);
        f->add_fin_etat(qel_tpen_etat(1, &name, s.first, s.second, qel_run_instance(), nullptr));
    }
    for (const auto& t : transitions)
        f->add_fin_transition(t);
    return f;
}

String transition_xfig(qel_tpen_fichier& f, int t) {
    std::ostringstream os;
    f.ma_table_transitions()[t].put_xfig(os, f.ma_table_etats(), f.nbr_etats(), nullptr, 0);
    return os.str();
}

TEST(XfigWriter, Transitions) {
    // Polyline header with the forward-arrow flag set. The number of points is appended after it.
    const String arrow = "2 1 0 1 0 7 50 -1 -1 0.000 0 0 -1 1 0 ";
    const String head = "        1 1 1.00 120.00 240.00\n";
    const String text = "4 0 0 50 -1 0 24 0.0000 4 135 780 ";
    // The constructor's numbers are the label position (1.5, 0.25), priority 0, guard "a" and no
    // actions. The ends are pulled 500 in from the centres 0 and 3000, and the label is written at
    // 1000·x, 1000·y + 500, which is 1500 750.
    auto f = drawing({{0, 0}, {3, 0}}, {qel_tpen_transition(0, 1, 1, 1.5, 0.25, 0, "a", {})});
    EXPECT_EQ(transition_xfig(*f, 0),
              arrow + "2\n" + head + "         500 0 2500 0 \n" + text + "1500 750 a\\001");

    // A bend point: the ends are pulled toward it.
    auto bent = qel_tpen_transition(0, 1, 1, std::list<double>{1.5, 1}, 1.5, 0.25);
    bent.modif_receptivite("a");
    f = drawing({{0, 0}, {3, 0}}, {bent});
    double x = 0, y = 0;
    // Starting from (0, 0), the point is moved a distance of 0.5 toward the bend point (1.5, 1).
    // The end at state 1 mirrors it at 3 - x. Coordinates are cut to int, not rounded.
    frontieres_corrections(1.5, 1, 0.5, &x, &y);
    EXPECT_NEAR(std::hypot(x, y), 0.5, 1e-12);
    EXPECT_NEAR(std::atan2(y, x), std::atan2(1, 1.5), 1e-12);
    EXPECT_EQ(transition_xfig(*f, 0),
              arrow + "3\n" + head + "         " + std::to_string(int(1000 * x)) + " " +
                  std::to_string(int(1000 * y)) + " 1500 1000 " +
                  std::to_string(int(1000 * (3 - x))) + " " + std::to_string(int(1000 * y)) +
                  " \n" + text + "1500 750 a\\001");

    // Nearly straight above: the first segment is exactly vertical.
    auto up = qel_tpen_transition(0, 1, 1, std::list<double>{0.01, 2}, 0, 0);
    // Bend point (0.01, 2): the start snaps to x 0.01, so the first segment is vertical, with y at
    // the radius of 500. The substring skips the header, the "3\n" and the head line.
    f = drawing({{0, 0}, {3, 0}}, {up});
    EXPECT_EQ(transition_xfig(*f, 0).substr(arrow.size() + 2 + head.size(), 20), "         10 500 10 2");

    // Priority and actions around the guard.
    f = drawing({{0, 0}, {3, 0}}, {qel_tpen_transition(0, 1, 1, 1, 1, 2, "g", {0, 1})});
    f->add_fin_action("x");
    f->add_fin_action("y");
    std::ostringstream os;
    const String actions[] = {"x", "y"};
    // Given the action names, the label reads "<2> g/x,y".
    f->ma_table_transitions()[0].put_xfig(os, f->ma_table_etats(), 2, actions, 2);
    EXPECT_NE(os.str().find(" 1000 1500 <2> g/x,y\\001"), String::npos);
    // Priority -1 is written as <other>. Without an action table, each action index is written as
    // "?".
    f->ma_table_transitions()[0].modif_priorite(-1);
    EXPECT_NE(transition_xfig(*f, 0).find(" 1000 1500 <other> g/?,?\\001"), String::npos);

    // Nothing to draw: nothing written.
    f = drawing({}, {qel_tpen_transition(-1, -1, 1, 0, 0, 0, "g", {})});
    EXPECT_EQ(transition_xfig(*f, 0), "");
}

TEST(XfigWriter, CornerCorrections) {
    const struct {
        // The fields are the aim point (ox, oy), the distance r, the start point (px, py) and the
        // expected result (x, y).
        double ox, oy, r, px, py, x, y;
    } cases[] = {
        {0, 0, 0.5, 0, 0, 0, 0.5},          // equal points
        {0, 0, 0.5, 0, 3, 0, 2.5},          // straight below
        {0.02, 5, 1, 0, 0, 0.02, 1},        // nearly vertical: x snaps
        {5, 0.04, 1, 0, 0, 1, 0.04},        // nearly horizontal: y snaps
        {-5, 0, 1, 0, 0, -1, 0},
    };
    // EXPECT_DOUBLE_EQ makes the snapped coordinates match exactly, not merely closely.
    for (const auto& c : cases) {
        double x = c.px, y = c.py;
        frontieres_corrections(c.ox, c.oy, c.r, &x, &y);
        EXPECT_DOUBLE_EQ(x, c.x);
        EXPECT_DOUBLE_EQ(y, c.y);
    }
}

TEST(XfigWriter, LinesWithoutDirectionHaveNoArrow) {
    // An initial transition without bend points, and a self-loop without
    // bend points (both ends pulled onto the same point).
    const auto f = drawing({{1, 1}}, {qel_tpen_transition(-1, 0, 1, 0, 0, 0, "1", {}),
                                      qel_tpen_transition(0, 0, 1, 2, 1, 0, "a", {})});
    // Arrow flag 0 and a single point at the centre of state 0. The label at (0, 0) is written at
    // 0 500.
    EXPECT_EQ(transition_xfig(*f, 0), "2 1 0 1 0 7 50 -1 -1 0.000 0 0 -1 0 0 1\n"
                                      "         1000 1000 \n"
                                      "4 0 0 50 -1 0 24 0.0000 4 135 780 0 500 1\\001");
    // The aim point equals the centre, so the equal-points case of CornerCorrections pulls both
    // ends 0.5 downward, to 1000 1500.
    EXPECT_EQ(transition_xfig(*f, 1), "2 1 0 1 0 7 50 -1 -1 0.000 0 0 -1 0 0 2\n"
                                      "         1000 1500 1000 1500 \n"
                                      "4 0 0 50 -1 0 24 0.0000 4 135 780 2000 1500 a\\001");
    // fig2dev must also accept lines with one point and with two equal points.
    xfig_text_of(*f);
}

TEST(XfigWriter, NamesCannotBreakTheFile) {
    // The name contains a backslash, quotes, angle brackets, a newline, a control byte 0x01 and a
    // byte 0xe9.
    const String name = String("back\\slash \"quoted\" <b>\nnext\x01line caf\xe9");
    auto f = drawing({{1, 1}, {4, 1}}, {qel_tpen_transition(0, 1, 1, 2, 1, 0, "a\\b", {})});
    f->ma_table_etats()[0].replace_nom(name);
    f->add_fin_action("act\\ion");
    const String text = xfig_text_of(*f, "names.fig");
    // Backslashes are doubled, the newline becomes \012 and byte 0xe9 becomes \351. The 0x01 is
    // dropped, and only the closing \001 ends the string.
    EXPECT_NE(text.find(" back\\\\slash \"quoted\" <b>\\012nextline caf\\351\\001\n"),
              String::npos)
        << text;
    EXPECT_NE(text.find(" a\\\\b\\001"), String::npos);
    REQUIRE_TOOLS("fig2dev");
    const String svg = expect_fig2dev_accepts(temp_path("names.fig"));
    // The SVG shows single backslashes, so fig2dev read the doubled ones back as escapes.
    EXPECT_NE(svg.find("back\\slash"), String::npos);
    EXPECT_NE(svg.find("a\\b"), String::npos);
}

TEST(XfigWriter, WholeFile) {
    const auto f = drawing({{0, 0}, {3, 0}}, {qel_tpen_transition(0, 1, 1, 1.5, 0.25, 0, "a", {})});
    // Each state is followed by a blank line, and the transitions come after all the states.
    EXPECT_EQ(xfig_text_of(*f),
              header +
                  " 1 3 0 1 0 7 50 -1 -1 0.000 1 0.0000 0 0 500 500 0 0 500 0\n"
                  "4 1 0 50 -1 0 24 0.0000 4 135 780 0 -580 s0\\001\n"
                  "\n"
                  " 1 3 0 1 0 7 50 -1 -1 0.000 1 0.0000 3000 0 500 500 3000 0 3500 0\n"
                  "4 1 0 50 -1 0 24 0.0000 4 135 780 3000 -580 s1\\001\n"
                  "\n"
                  "2 1 0 1 0 7 50 -1 -1 0.000 0 0 -1 1 0 2\n"
                  "        1 1 1.00 120.00 240.00\n"
                  "         500 0 2500 0 \n"
                  "4 0 0 50 -1 0 24 0.0000 4 135 780 1500 750 a\\001\n");

    // A fixture read from text must produce the stored expected drawing exactly.
    const auto r = read_text(read_file(TEST_DATA_DIR "/qel/writers.qel"), "writers.qel");
    ASSERT_TRUE(r.file) << r.err;
    EXPECT_EQ(xfig_text_of(*r.file, "writers.fig"),
              read_file(TEST_DATA_DIR "/qel/expected/writers.fig"));

    // An empty drawing is the header alone (which fig2dev declines to
    // convert: it has no object).
    qel_tpen_fichier empty;
    // Unlike put_qel, put_xfig writes even when no model kind is set. xfig_text_of is not used
    // here because fig2dev would refuse the file.
    EXPECT_TRUE(empty.put_xfig(temp_path("empty.fig"), "m"));
    EXPECT_EQ(read_file(temp_path("empty.fig")), header);
    testing::internal::CaptureStderr();
    // A missing directory makes put_xfig return false and report the error on stderr.
    EXPECT_FALSE(empty.put_xfig(temp_path("no/such/dir/x.fig"), "m"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("ERROR: cannot write the file "),
              String::npos);
}

TEST(XfigWriter, SmallStatesStayDrawable) {
    // Diameter, kind, then the radius of each circle written. A final state
    // keeps its inner circle 100 units inside while it is drawable, else at
    // four fifths of the outer one; no radius is below the 5 that fig2dev
    // draws.
    const struct {
        double diameter;
        int kind;
        std::vector<long long> radii;
    } cases[] = {
        {1.0, 2, {500, 400}}, {0.25, 2, {125, 25}}, {0.21, 2, {105, 5}},
        {0.2, 2, {100, 80}},  {0.15, 2, {75, 60}},  {0.1, 2, {50, 40}},
        {0.01, 2, {7, 5}},    {0, 2, {7, 5}},       {-3, 2, {7, 5}},
        {0.01, 1, {5}},       {0, 1, {5}},          {-1, 1, {5}},
    };
    auto f = drawing({}, {});
    for (const auto& c : cases) {
        const String name = "d";
        // The centre (2, 2) is written as 2000 2000, which the end-point check below depends on.
        qel_tpen_etat state(c.kind, &name, 2, 2, qel_run_instance(), nullptr);
        state.change_mon_diametre(c.diameter);
        f->add_fin_etat(state);
        // The radii; every circle ends one outer radius right of the centre.
        std::istringstream lines(state_xfig(state));
        std::vector<long long> radii;
        // Only the leading circle lines are read. The loop stops at the first text line.
        for (String line; std::getline(lines, line) && line.compare(0, 3, " 1 ") == 0;) {
            std::istringstream fields(line);
            std::vector<long long> v;
            String skip;
            // Twelve style fields come before the eight integers: centre, radii, start point and
            // end point.
            for (int k = 0; k < 12; ++k)
                fields >> skip;
            for (long long x; fields >> x;)
                v.push_back(x);
            ASSERT_EQ(v.size(), 8u) << line;
            radii.push_back(v[2]);
            // Equal x and y radii make each shape a circle.
            EXPECT_EQ(v[3], v[2]);
            // The inner circle also ends at the outer radius, not its own.
            EXPECT_EQ(v[6], 2000 + radii.front()) << line;
        }
        EXPECT_EQ(radii, c.radii) << c.diameter << " " << c.kind;
    }
    // The whole object, holding every small state, must still convert.
    xfig_text_of(*f, "small.fig");
}

TEST(XfigWriter, Extents) {
    auto f = drawing({{3, 2}, {7, 5}, {-1, -1}},
                     {qel_tpen_transition(0, 1, 1, 2, 8, 0, "guard", {})});
    EXPECT_DOUBLE_EQ(f->largueur_max(), 17.0);
    EXPECT_DOUBLE_EQ(f->hauteur_max(), 5.0);
    // States joined by a transition form one component, and the lone state forms a second.
    EXPECT_EQ(f->nombre_SC(), 2);
    EXPECT_EQ(f->SC_liste_etats(0), (std::list<int>{0, 1}));
    EXPECT_EQ(f->SC_liste_etats(1), (std::list<int>{2}));
    // An index beyond the last component, or a negative one, gives an empty list.
    EXPECT_EQ(f->SC_liste_etats(2), std::list<int>{});
    EXPECT_EQ(f->SC_liste_etats(-1), std::list<int>{});
    // Component 0: states up to x 7.5 + 0.5 and the label 2 + 5 / 3.4 + 0.5;
    // component 1 is the lone state at (-1, -1).
    EXPECT_EQ(f->SC_xmax(), (std::list<double>{8.0, 0.0}));
    EXPECT_EQ(f->SC_ymax(), (std::list<double>{9.0, 0.0}));
    EXPECT_EQ(f->SC_xmin(), (std::list<double>{1.5, -2.0}));
    EXPECT_EQ(f->SC_ymin(), (std::list<double>{1.0, -2.0}));

    f = drawing({{-3, -2}}, {});
    EXPECT_DOUBLE_EQ(f->largueur_max(), 10.0);
    EXPECT_DOUBLE_EQ(f->hauteur_max(), 0.0);
    // Without states, each extent list is empty, rather than holding a zero.
    qel_tpen_fichier none;
    EXPECT_TRUE(none.SC_xmax().empty());
    EXPECT_TRUE(none.SC_ymin().empty());
}

}  // namespace

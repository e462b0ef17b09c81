// Every check and export writer on every qel file of the project (the
// reader's fixtures, the tool's fixtures and the bundled examples): each
// runs to its end, each writer writes its file (or refuses, saying so, a
// name that its language cannot take), and fig2dev converts every drawing
// without a word.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "qel_test_util.h"

namespace {

namespace fs = std::filesystem;
using qel_test::fig2dev;
using qel_test::read_file;
using qel_test::temp_path;

// The qel files under the folder, sorted.
std::vector<fs::path> qel_files(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(folder, ignored))
        if (entry.is_regular_file() && entry.path().extension() == ".qel")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

TEST(ExportFixtures, EveryWriterOnEveryQelFile) {
    std::vector<fs::path> files = qel_files(TEST_DATA_DIR);
    for (const auto& f : qel_files(fs::path(TEST_DATA_DIR).parent_path().parent_path() / "examples"))
        files.push_back(f);
    ASSERT_GE(files.size(), 20u);

    int read = 0;
    for (const fs::path& source : files) {
        SCOPED_TRACE(source.string());
        // Read a copy, so that the trace log goes to the temporary folder.
        const String copy = temp_path("fixture.qel");
        fs::copy_file(source, copy, fs::copy_options::overwrite_existing);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        std::unique_ptr<qel_tpen_fichier> f(parse(copy));
        if (!f) {
            testing::internal::GetCapturedStdout();
            testing::internal::GetCapturedStderr();
            continue;
        }
        ++read;

        std::ostringstream dump;
        f->put(dump);
        const String strl = temp_path("fixture.strl"), qv = temp_path("fixture.qv"),
                     fig = temp_path("fixture.fig");
        std::filesystem::remove(strl);
        std::filesystem::remove(qv);
        const bool wrote_strl = f->put_strl5(strl, "m");
        const bool wrote_qv = f->put_qv(qv, "m");
        const bool wrote_fig = f->put_xfig(fig, "m");
        // Written, or refused with the name and the file said.
        const String written_err = testing::internal::GetCapturedStderr();
        testing::internal::CaptureStderr();
        auto written_or_refused = [&](bool written, const String& file, const char* language) {
            const String refusal = String("identifier; the file ") + file + " is not written";
            if (written)
                return true;
            return written_err.find(String(" is not ") + language + " " + refusal) !=
                       String::npos &&
                   !std::filesystem::exists(file);
        };
        String report;
        for (int t = 0; t < f->nbr_transitions(); ++t)
            f->expression_valide(f->receptivite_transition(t));
        f->test_determinisme(report);
        f->test_exclusion_ES_et_coherence_type_definition_pre(report);
        f->test_external_progs_io(report);
        qel_tpen_fichier completed(*f);
        const int before = completed.nbr_transitions();
        completed.test_determinisme_avec_auto_completion();
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();

        EXPECT_TRUE(written_or_refused(wrote_strl, strl, "an Esterel")) << written_err;
        EXPECT_TRUE(written_or_refused(wrote_qv, qv, "a qv")) << written_err;
        EXPECT_TRUE(wrote_fig);
        EXPECT_NE(dump.str().find("  NB TRANSITIONS : " + std::to_string(f->nbr_transitions())),
                  String::npos);
        if (wrote_strl) {
            EXPECT_NE(read_file(strl).find("end module\n"), String::npos);
        }
        if (wrote_qv) {
            EXPECT_NE(read_file(qv).find("module m : \n"), String::npos);
        }
        EXPECT_GE(completed.nbr_transitions(), before);
        if (f->nbr_etats() + f->nbr_transitions() > 0) {
            const auto run = fig2dev(fig, "svg", fig + ".svg");
            ASSERT_TRUE(run.started) << "fig2dev is not on the PATH (Debian package fig2dev)";
            EXPECT_EQ(run.status, 0);
            EXPECT_EQ(run.err, "");
        }
    }
    EXPECT_GE(read, 10);
}

}  // namespace

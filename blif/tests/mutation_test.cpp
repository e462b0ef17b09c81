// Mutated netlists: lines deleted, repeated or swapped, words exchanged,
// bytes inserted, dropped or changed, texts cut short. Each read must end
// (no crash, which the sanitizer build would catch), refuse the text or give
// an automaton that keeps every promise of automaton_check.h; the inputs
// that once found faults are read the same way.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "abc_oracle.h"

namespace {

// Reads in binary so that \r, \0 and \xff bytes reach the mutator unchanged; a missing file gives
// an empty string, which the test rejects before mutating.
std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Reads the text; returns what is wrong with the outcome, "" when nothing.
std::string read_and_check(const std::string& text, bool* accepted = nullptr) {
    // The reader prints warnings and refusals on the standard error stream; capturing and
    // discarding them keeps hundreds of mutated reads from flooding the test log.
    testing::internal::CaptureStderr();
    blif_test::read_result r = blif_test::read_text(text);
    testing::internal::GetCapturedStderr();
    if (accepted)
        *accepted = r.result == 0;
    // A refused text (any nonzero result, syntax error or refusal) passes only if it left no
    // automaton behind.
    if (r.result != 0)
        return r.automaton ? "an automaton from a refused text" : "";
    if (!r.automaton)
        return "no automaton from an accepted text";
    const std::string broken = blif_test::check_automaton(*r.automaton);
    if (!broken.empty())
        return broken;
    // step evaluates in emission order and needs the forest dated, which sort does here, after the
    // structural checks have passed.
    r.automaton->sort();
    // Every state variable and input is 1; a 2 left after the step means some equation read a
    // variable before it had been given a value.
    std::vector<int> values(static_cast<size_t>(r.automaton->manager_associe()->Nb_vars()), 1);
    for (int v : blif_test::step(*r.automaton, values))
        if (v != 0 && v != 1)
            return "a variable without value after one step";
    return "";
}

// Applies random edits drawn from a single bit_source, so a given seed always yields the same
// sequence of mutated texts.
class mutator {
public:
    explicit mutator(uint64_t seed) : bits_(seed) {}

    // Folds 32 calls of next into one number, then reduces it modulo n; n = 0 gives 0 instead of a
    // division by zero.
    size_t below(size_t n) {
        uint64_t v = 0;
        for (int i = 0; i < 32; ++i)
            v = v * 2 + static_cast<uint64_t>(bits_.next());
        return n ? static_cast<size_t>(v % n) : 0;
    }

    // Picks one of eight edits; the byte table mixes characters meaningful to BLIF with bytes the
    // grammar never accepts.
    std::string mutate(std::string text) {
        static const char bytes[] = {'\n', '#', '\\', '.', '0', '1', '-', ' ',
                                     'x',  '\r', '\0', '\xff', '2', '\t'};
        std::vector<std::string> lines = split(text, '\n');
        switch (below(8)) {
        case 0:  // delete a line
            lines.erase(lines.begin() + static_cast<long>(below(lines.size())));
            return join(lines, '\n');
        case 1: {  // repeat a line elsewhere
            const std::string line = lines[below(lines.size())];
            // below(size + 1) lets the copy land after the last line too.
            lines.insert(lines.begin() + static_cast<long>(below(lines.size() + 1)), line);
            return join(lines, '\n');
        }
        case 2:  // swap two lines
            // The two indices may be equal, and then the text stays as it was.
            std::swap(lines[below(lines.size())], lines[below(lines.size())]);
            return join(lines, '\n');
        case 3: {  // one word for another
            std::vector<std::string> words = split(text, ' ');
            // A word may be copied over itself, leaving the text unchanged.
            words[below(words.size())] = words[below(words.size())];
            return join(words, ' ');
        }
        case 4:  // insert a byte
            text.insert(text.begin() + static_cast<long>(below(text.size() + 1)),
                        bytes[below(sizeof bytes)]);
            return text;
        case 5:  // drop a byte
            if (!text.empty())
                text.erase(below(text.size()), 1);
            return text;
        case 6:  // change a byte
            if (!text.empty())
                text[below(text.size())] = bytes[below(sizeof bytes)];
            return text;
        default:  // cut short
            // The length runs from 0 to the full size, so the result can be empty or the whole
            // text.
            return text.substr(0, below(text.size() + 1));
        }
    }

private:
    // A trailing separator gives an empty last part ("a b " splits into "a", "b", ""), and an
    // empty text gives one empty part, so join restores the text exactly and the line and word
    // cases never index an empty vector.
    static std::vector<std::string> split(const std::string& text, char separator) {
        std::vector<std::string> parts;
        size_t start = 0;
        for (size_t p; (p = text.find(separator, start)) != std::string::npos; start = p + 1)
            parts.push_back(text.substr(start, p - start));
        parts.push_back(text.substr(start));
        return parts;
    }
    static std::string join(const std::vector<std::string>& parts, char separator) {
        std::string text;
        for (size_t i = 0; i < parts.size(); ++i)
            text += (i ? std::string(1, separator) : "") + parts[i];
        return text;
    }

    blif_test::bit_source bits_;
};

// Eight sources, 60 mutants each, every mutant built by 1 to 3 chained edits.
TEST(BlifMutations, MutatedNetlistsAreReadOrRefused) {
    const std::vector<std::string> sources = {
        TEST_DATA_DIR "/iscas89/s27.blif",
        TEST_DATA_DIR "/iscas89/s208.blif",
        TEST_DATA_DIR "/iscas89/s386.blif",
        TEST_DATA_DIR "/iscas89/s1196.blif",
        TEST_DATA_DIR "/blif/ordinary/latch_output_is_output.blif",
        TEST_DATA_DIR "/blif/ordinary/shared_inputs.blif",
        TEST_DATA_DIR "/blif/ordinary/shift_chain.blif",
        TEST_DATA_DIR "/blif/ordinary/undefined_signals.blif",
    };
    // One mutator serves all sources in order, so a mutation index names the same text only when
    // the whole sequence is replayed from this seed.
    mutator m(2024);
    int accepted = 0, cases = 0;
    for (const std::string& path : sources) {
        const std::string original = file_text(path);
        ASSERT_FALSE(original.empty()) << path;
        for (int i = 0; i < 60; ++i) {
            std::string text = original;
            const size_t changes = 1 + m.below(3);
            for (size_t c = 0; c < changes; ++c)
                text = m.mutate(text);
            bool read = false;
            EXPECT_EQ(read_and_check(text, &read), "") << path << ", mutation " << i;
            ++cases;
            accepted += read;
        }
    }
    // the mutations exercise both outcomes
    EXPECT_GT(accepted, cases / 10);
    EXPECT_LT(accepted, cases);
}

// Every file in the folder is read, whatever its extension; the count check fails when the folder
// is empty.
TEST(BlifMutations, InputsThatFoundFaults) {
    const std::string folder = TEST_DATA_DIR "/blif/fuzz";
    int count = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        EXPECT_EQ(read_and_check(file_text(e.path().string())), "") << e.path();
        ++count;
    }
    EXPECT_GT(count, 0);
}

}  // namespace

// Tests of the shared block of input and output values: a server and a client
// in two processes, and blocks that are missing, stale, foreign or corrupted.
#include "IOshare.h"

#include "g_time.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <functional>
#include <memory>

using IOshare_layout::Block;
using IOshare_layout::block_size;
using IOshare_layout::capacity;

namespace {

// A block name of this test alone, removed again when the test ends.
class BlockName {
public:
    BlockName() {
        static int counter = 0;
        text = "/IOshare_test_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
        shm_unlink(text.c_str());
    }
    ~BlockName() { shm_unlink(text.c_str()); }
    const char* c_str() const { return text.c_str(); }

private:
    String text;
};

// The block seen directly, as a hostile or careless other side would see it.
class RawBlock {
public:
    explicit RawBlock(const char* name) {
        int fd = shm_open(name, O_RDWR, 0);
        if (fd < 0) return;
        void* view = mmap(nullptr, block_size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        close(fd);
        if (view != MAP_FAILED) block = static_cast<Block*>(view);
    }
    ~RawBlock() {
        if (block) munmap(block, block_size);
    }
    Block* operator->() const { return block; }
    explicit operator bool() const { return block != nullptr; }

private:
    Block* block = nullptr;
};

// Creates a block by hand, size bytes long, that no server holds; returns
// its descriptor (the caller closes it) or -1.
int make_block(const char* name, off_t size) {
    int fd = shm_open(name, O_RDWR | O_CREAT | O_EXCL, 0600);
    if (fd >= 0 && ftruncate(fd, size) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool block_exists(const char* name) {
    int fd = shm_open(name, O_RDONLY, 0);
    if (fd < 0) return false;
    close(fd);
    return true;
}

// Polls cond, pausing about a millisecond between polls, at most polls
// times; returns whether it held. Bounds every wait of the tests.
bool wait_until(const std::function<bool()>& cond, int polls = 30000) {
    for (int i = 0; i < polls; ++i) {
        if (cond()) return true;
        g_usleep(0);
    }
    return cond();
}

// Runs body in a child process, which ends with body's result.
pid_t run_child(const std::function<int()>& body) {
    pid_t pid = fork();
    if (pid == 0) {
        int code = body();
        _exit(code);
    }
    return pid;
}

// A child process, killed when the test leaves before it has ended.
class Child {
public:
    explicit Child(const std::function<int()>& body) : pid(run_child(body)) {}
    ~Child() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    bool started() const { return pid > 0; }
    // The child's exit status, or -1 when it did not end normally within the
    // bound (it is then killed).
    int status() {
        int status = 0;
        bool ended = wait_until([&] { return waitpid(pid, &status, WNOHANG) == pid; });
        if (!ended) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        pid = -1;
        return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid;
};

std::list<String> names(std::initializer_list<const char*> l) { return {l.begin(), l.end()}; }

const char* const no_server = "Probablement serveur de m";
const char* const creation_failed = "Probablement erreur sur cr";

}  // namespace

// ---------------------------------------------------------------------------
// Layout

TEST(IOshareLayout, FieldsAtTheirFixedOffsets) {
    EXPECT_EQ(offsetof(Block, input_clock), 0u);
    EXPECT_EQ(offsetof(Block, output_clock), 4u);
    EXPECT_EQ(offsetof(Block, semaphore), 8u);
    EXPECT_EQ(offsetof(Block, nbr_inputs), 12u);
    EXPECT_EQ(offsetof(Block, nbr_outputs), 16u);
    EXPECT_EQ(offsetof(Block, input_values), 20u);
    EXPECT_EQ(offsetof(Block, output_values), 220u);
    EXPECT_EQ(offsetof(Block, input_names), 420u);
    EXPECT_EQ(offsetof(Block, output_names), 2470u);
    EXPECT_EQ(block_size, 4521u);
}

// What a program on the other side reads: the bytes of the mapped block at
// their offsets, the semaphore's place zero.
TEST(IOshareLayout, BlockBytesAsAnotherProgramReadsThem) {
    BlockName name;
    IOsharemem_server server(names({"a", "bb"}), names({"y"}), name.c_str());
    server.setreset_input(1, 0x01020304);
    server.inputs_go();
    server.inputs_go();
    int fd = shm_open(name.c_str(), O_RDONLY, 0);
    ASSERT_GE(fd, 0);
    struct stat st;
    ASSERT_EQ(fstat(fd, &st), 0);
    EXPECT_EQ(st.st_size, 4521);
    void* view = mmap(nullptr, 4521, PROT_READ, MAP_SHARED, fd, 0);
    close(fd);
    ASSERT_NE(view, MAP_FAILED);
    const unsigned char* bytes = static_cast<const unsigned char*>(view);
    auto integer = [&](size_t at) {
        int32_t v;
        std::memcpy(&v, bytes + at, 4);
        return v;
    };
    auto text = [&](size_t at) { return String(reinterpret_cast<const char*>(bytes + at)); };
    EXPECT_EQ(integer(0), 2);  // input clock
    EXPECT_EQ(integer(4), 0);  // output clock
    EXPECT_EQ(integer(8), 0);  // semaphore place
    EXPECT_EQ(integer(12), 2);
    EXPECT_EQ(integer(16), 1);
    EXPECT_EQ(integer(20), 0);
    EXPECT_EQ(integer(24), 0x01020304);
    EXPECT_EQ(integer(220), 0);
    EXPECT_EQ(text(420), "a");
    EXPECT_EQ(text(470), "bb");
    EXPECT_EQ(bytes[520], 0);
    EXPECT_EQ(text(2470), "y");
    EXPECT_EQ(bytes[2520], 0);
    EXPECT_EQ(bytes[4520], 0);
    munmap(view, 4521);
}

TEST(IOshareServer, BlockIsPrivateToItsUserAndRemovedAtTheEnd) {
    BlockName name;
    {
        IOsharemem_server server(names({"a"}), names({"b"}), name.c_str());
        int fd = shm_open(name.c_str(), O_RDONLY, 0);
        ASSERT_GE(fd, 0);
        struct stat st;
        ASSERT_EQ(fstat(fd, &st), 0);
        close(fd);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(st.st_uid, geteuid());
        EXPECT_EQ(st.st_size, off_t(block_size));
        EXPECT_EQ(server.memory_ident(), 0);
    }
    EXPECT_FALSE(block_exists(name.c_str()));
}

// ---------------------------------------------------------------------------
// Two processes

// The server in this process drives three inputs through many steps; a
// client in a child process answers each set with two outputs. Each side
// learns from the other's clock that a new set is there: the client must see
// every set exactly once and in order, the server must see each answer.
TEST(IOshareExchange, ManyStepsBetweenTwoProcesses) {
    BlockName name;
    const int steps = 150;
    IOsharemem_server server(names({"a", "b", "c"}), names({"sum", "diff"}), name.c_str());

    Child client_process([&] {
        IOsharemem_client client(0, name.c_str());
        int taken = 0;
        for (int polls = 0; polls < 100000; ++polls) {
            int r = client.receive();
            if (r < 0) return taken == steps ? 0 : 10;
            if (r == 0) continue;
            ++taken;
            int a = client.input_is_set("a"), b = client.input_is_set("b"),
                c = client.input_is_set("c");
            if (a != 3 * taken || b != 7 * taken + 1 || c != -taken) return 11;
            client.setreset_output("sum", a + b + c);
            client.setreset_output("diff", a - b);
            client.outputs_refresh();
        }
        return 12;  // never told the end
    });
    ASSERT_TRUE(client_process.started());

    for (int step = 1; step <= steps; ++step) {
        server.setreset_input(0, 3 * step);
        server.setreset_input(1, 7 * step + 1);
        server.setreset_input(2, -step);
        server.inputs_go();
        ASSERT_TRUE(wait_until([&] { return server.get_outputs_clock() >= step; }))
            << "no answer to step " << step;
        ASSERT_EQ(server.get_outputs_clock(), step);
        ASSERT_EQ(server.output_value(0), 3 * step + 7 * step + 1 - step);
        ASSERT_EQ(server.output_value(1), 3 * step - (7 * step + 1));
    }
    server.sharing_terminate();
    EXPECT_EQ(client_process.status(), 0);
}

// A server in a child process dies without ending the exchange: the waiting
// client is told (-1 and a line on the error stream) instead of polling for
// ever; the block it left blocks neither a new client nor a new server
// without a clear message.
TEST(IOshareExchange, ServerThatDiesEndsTheClientsWait) {
    BlockName name;
    int ready[2], die[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(die), 0);
    Child server_process([&] {
        IOsharemem_server server(names({"x"}), names({"y"}), name.c_str());
        server.setreset_input(0, 42);
        server.inputs_go();
        char c = 1;
        if (write(ready[1], &c, 1) != 1) return 1;
        if (read(die[0], &c, 1) != 1) return 1;
        _exit(0);  // without the destructor: the block stays
    });
    ASSERT_TRUE(server_process.started());
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);

    IOsharemem_client client(0, name.c_str());
    EXPECT_EQ(client.receive(), 1);
    EXPECT_EQ(client.input_is_set("x"), 42);
    EXPECT_EQ(client.receive(), 0);  // the server lives, nothing new

    ASSERT_EQ(write(die[1], &c, 1), 1);
    EXPECT_EQ(server_process.status(), 0);
    for (int fd : {ready[0], ready[1], die[0], die[1]}) close(fd);

    testing::internal::CaptureStderr();
    EXPECT_EQ(client.receive(), -1);
    EXPECT_EQ(client.receive(), -1);
    String err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("server of the shared block has gone"), String::npos) << err;

    ASSERT_TRUE(block_exists(name.c_str()));
    EXPECT_EXIT(IOsharemem_client(0, name.c_str()), testing::ExitedWithCode(1),
                "no server holds the shared block.*Probablement serveur");
    EXPECT_EXIT(IOsharemem_server(names({"x"}), names({"y"}), name.c_str()),
                testing::ExitedWithCode(1), "exists already.*Probablement erreur sur cr");
}

// ---------------------------------------------------------------------------
// Blocks that a side must refuse

TEST(IOshareClient, StartedBeforeAnyServerEndsWithStatus1) {
    BlockName name;
    EXPECT_EXIT(IOsharemem_client(0, name.c_str()), testing::ExitedWithCode(1),
                "cannot open the shared block.*Could not map view of file [0-9]+.*Probablement "
                "serveur de m\xe9moire partag\xe9" "e non lanc\xe9 \\?");
}

TEST(IOshareServer, SecondServerOnTheSameNameEndsWithStatus1) {
    BlockName name;
    IOsharemem_server first(names({"a"}), names({"b"}), name.c_str());
    EXPECT_EXIT(IOsharemem_server(names({"a"}), names({"b"}), name.c_str()),
                testing::ExitedWithCode(1),
                "exists already.*Probablement erreur sur cr\xe9" "ation du fichier de m\xe9"
                "moire partag\xe9" "e");
    // The first server's block is untouched.
    first.setreset_input(0, 5);
    first.inputs_go();
    IOsharemem_client client(0, name.c_str());
    EXPECT_EQ(client.receive(), 1);
    EXPECT_EQ(client.input_is_set("a"), 5);
}

TEST(IOshareServer, NamesThatCannotNameABlockAreRefused) {
    for (const char* bad : {"/..", "..", "/.", ".", "/", "", "/a/b"}) {
        SCOPED_TRACE(bad);
        EXPECT_EXIT(IOsharemem_server(names({"a"}), names({"b"}), bad),
                    testing::ExitedWithCode(1),
                    "cannot be used as the name of a shared block.*" + String(creation_failed));
        EXPECT_EXIT(IOsharemem_client(0, bad), testing::ExitedWithCode(1),
                    "cannot be used as the name of a shared block.*" + String(no_server));
    }
}

TEST(IOshareClient, RefusesABlockOfTheWrongSize) {
    for (off_t size : {off_t(0), off_t(100), off_t(block_size) - 1, off_t(block_size) + 1,
                       off_t(8192)}) {
        SCOPED_TRACE(size);
        BlockName name;
        int fd = make_block(name.c_str(), size);
        ASSERT_GE(fd, 0);
        EXPECT_EXIT(IOsharemem_client(0, name.c_str()), testing::ExitedWithCode(1),
                    "is " + std::to_string(size) + " bytes long instead of " +
                        std::to_string(block_size) + ".*" + no_server);
        close(fd);
    }
}

TEST(IOshareClient, RefusesABlockOfAnotherUser) {
    if (geteuid() != 0) GTEST_SKIP() << "giving a block to another user needs root";
    BlockName name;
    int fd = make_block(name.c_str(), off_t(block_size));
    ASSERT_GE(fd, 0);
    ASSERT_EQ(fchown(fd, 65534, 65534), 0);
    EXPECT_EXIT(IOsharemem_client(0, name.c_str()), testing::ExitedWithCode(1),
                "belongs to user 65534.*" + String(no_server));
    close(fd);
}

TEST(IOshareClient, RefusesABlockThatNoServerHolds) {
    BlockName name;
    int fd = make_block(name.c_str(), off_t(block_size));
    ASSERT_GE(fd, 0);
    EXPECT_EXIT(IOsharemem_client(0, name.c_str()), testing::ExitedWithCode(1),
                "no server holds the shared block.*" + String(no_server));
    close(fd);
}

TEST(IOshareClient, RefusesCountsPastTheBlocksCapacity) {
    struct Case {
        int32_t Block::*field;
        int32_t value;
        const char* what;
    };
    const Case cases[] = {
        {&Block::nbr_inputs, capacity + 1, "inputs"},  {&Block::nbr_inputs, 50, "inputs"},
        {&Block::nbr_inputs, -1, "inputs"},            {&Block::nbr_inputs, INT32_MAX, "inputs"},
        {&Block::nbr_outputs, capacity + 1, "outputs"}, {&Block::nbr_outputs, INT32_MIN, "outputs"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.value) + " " + k.what);
        BlockName name;
        IOsharemem_server server(names({"a"}), names({"b"}), name.c_str());
        RawBlock raw(name.c_str());
        ASSERT_TRUE(raw);
        raw.operator->()->*k.field = k.value;
        EXPECT_EXIT(IOsharemem_client(0, name.c_str()), testing::ExitedWithCode(1),
                    "announces " + std::to_string(k.value) + " " + k.what + ".*" + no_server);
    }
}

// A block full to its capacity whose names have no terminating zero: the
// client takes each name as its whole slot and reads nothing beyond it.
TEST(IOshareClient, NamesWithoutTerminatorStayInsideTheirSlots) {
    BlockName name;
    std::list<String> in, out;
    for (int i = 0; i < capacity; ++i) {
        in.push_back("i" + std::to_string(i));
        out.push_back("o" + std::to_string(i));
    }
    IOsharemem_server server(in, out, name.c_str());
    RawBlock raw(name.c_str());
    ASSERT_TRUE(raw);
    std::memset(raw->input_names, 'x', sizeof raw->input_names);
    std::memset(raw->output_names, 'y', sizeof raw->output_names);
    for (int i = 0; i < capacity; ++i) server.setreset_input(i, i + 100);
    server.inputs_go();

    IOsharemem_client client(0, name.c_str());
    ASSERT_EQ(client.receive(), 1);
    const String whole_x(IOshare_layout::name_slot, 'x');
    EXPECT_EQ(client.input_is_set(whole_x), capacity - 1 + 100);  // the last equal name
    EXPECT_EQ(client.input_is_set(whole_x + "x"), 0);
    EXPECT_EQ(client.input_is_set("i0"), 0);
    client.setreset_output(String(IOshare_layout::name_slot, 'y'), 7);
    for (int i = 0; i < capacity; ++i) EXPECT_EQ(server.output_value(i), 7) << i;
}

// The server keeps its own counts and its own semaphore: a client that
// scribbles over the block's counts and semaphore place neither widens what
// the server reads nor blocks it.
TEST(IOshareServer, IgnoresCountsAndSemaphoreWrittenByTheOtherSide) {
    BlockName name;
    IOsharemem_server server(names({"a", "b"}), names({"c", "d"}), name.c_str());
    RawBlock raw(name.c_str());
    ASSERT_TRUE(raw);
    raw->nbr_inputs = 1000;
    raw->nbr_outputs = 1000;
    std::memset(&raw->semaphore, 0xff, sizeof raw->semaphore);
    raw->output_values[2] = 99;

    server.setreset_input(1, 8);
    server.setreset_input(2, 9);
    EXPECT_EQ(raw->input_values[1], 8);
    EXPECT_EQ(raw->input_values[2], 0);
    EXPECT_EQ(server.output_value(2), 0);
    raw->output_clock = 3;
    EXPECT_EQ(server.get_outputs_clock(), 3);
}

TEST(IOshareServer, RefusesNamesThatDoNotFitTheBlock) {
    std::list<String> too_many;
    for (int i = 0; i <= capacity; ++i) too_many.push_back("n" + std::to_string(i));
    const String too_long(IOshare_layout::max_name_length + 1, 'n');
    const String with_zero("a\0b", 3);
    struct Case {
        std::list<String> in, out;
        const char* why;
    };
    const Case cases[] = {
        {too_many, names({"o"}), "42 inputs, the shared block holds at most 41"},
        {names({"i"}), too_many, "42 outputs, the shared block holds at most 41"},
        {{"i", too_long}, names({"o"}), "is longer than 49 characters"},
        {names({"i"}), {too_long}, "is longer than 49 characters"},
        {{with_zero}, names({"o"}), "holds a zero byte"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.why);
        BlockName name;
        EXPECT_EXIT(IOsharemem_server(k.in, k.out, name.c_str()), testing::ExitedWithCode(1),
                    String(k.why) + ".*" + creation_failed);
        EXPECT_FALSE(block_exists(name.c_str()));
    }
}

TEST(IOshareExchange, FullBlockOfLongestNames) {
    BlockName name;
    std::list<String> in, out;
    auto long_name = [](char c, int i) {
        String n(IOshare_layout::max_name_length, c);
        n[0] = char('A' + i / 26);
        n[1] = char('a' + i % 26);
        return n;
    };
    for (int i = 0; i < capacity; ++i) {
        in.push_back(long_name('i', i));
        out.push_back(long_name('o', i));
    }
    IOsharemem_server server(in, out, name.c_str());
    for (int i = 0; i < capacity; ++i) server.setreset_input(i, 10 * i);
    server.inputs_go();
    IOsharemem_client client(0, name.c_str());
    ASSERT_EQ(client.receive(), 1);
    for (int i = 0; i < capacity; ++i) {
        EXPECT_EQ(client.input_is_set(long_name('i', i)), 10 * i) << i;
        client.setreset_output(long_name('o', i), -i);
    }
    client.outputs_refresh();
    EXPECT_EQ(server.get_outputs_clock(), 1);
    for (int i = 0; i < capacity; ++i) EXPECT_EQ(server.output_value(i), -i) << i;
}

// ---------------------------------------------------------------------------
// Operations one by one (both sides in this process)

TEST(IOshareExchange, ReceiveFollowsTheInputClock) {
    BlockName name;
    IOsharemem_server server(names({"a"}), names({"b"}), name.c_str());
    IOsharemem_client client(0, name.c_str());
    EXPECT_EQ(client.receive(), 0);  // clock 0: nothing yet
    server.setreset_input(0, 4);
    EXPECT_EQ(client.receive(), 0);  // set but not announced
    EXPECT_EQ(client.input_is_set("a"), 0);
    server.inputs_go();
    EXPECT_EQ(client.receive(), 1);
    EXPECT_EQ(client.input_is_set("a"), 4);
    EXPECT_EQ(client.receive(), 0);  // the same set is not taken twice
    server.setreset_input(0, 6);
    EXPECT_EQ(client.input_is_set("a"), 4);  // the client's copy
    server.inputs_go();
    server.inputs_go();
    EXPECT_EQ(client.receive(), 1);
    EXPECT_EQ(client.input_is_set("a"), 6);
    server.sharing_terminate();
    EXPECT_EQ(client.receive(), -1);
    EXPECT_EQ(client.receive(), -1);
}

TEST(IOshareExchange, ClientAttachingResetsTheOutputClock) {
    BlockName name;
    IOsharemem_server server(names({"a"}), names({"b"}), name.c_str());
    {
        IOsharemem_client first(0, name.c_str());
        first.outputs_refresh();
        first.outputs_refresh();
        EXPECT_EQ(server.get_outputs_clock(), 2);
    }
    IOsharemem_client second(0, name.c_str());
    EXPECT_EQ(server.get_outputs_clock(), 0);
}

TEST(IOshareExchange, IndicesAndNamesOutOfRange) {
    BlockName name;
    IOsharemem_server server(names({"a", "b"}), names({"c", "d"}), name.c_str());
    IOsharemem_client client(0, name.c_str());
    client.setreset_output("c", 1);
    client.setreset_output("d", 2);
    client.setreset_output("e", 3);  // no such output: ignored
    EXPECT_EQ(server.output_value(-1), 0);
    EXPECT_EQ(server.output_value(0), 1);
    EXPECT_EQ(server.output_value(1), 2);
    EXPECT_EQ(server.output_value(2), 0);
    EXPECT_EQ(server.output_value(INT_MIN), 0);

    server.setreset_input(-1, 5);
    server.setreset_input(2, 5);
    server.setreset_input(INT_MAX, 5);
    server.inputs_go();
    ASSERT_EQ(client.receive(), 1);
    EXPECT_EQ(client.input_is_set("a"), 0);
    EXPECT_EQ(client.input_is_set("b"), 0);
    EXPECT_EQ(client.input_is_set("c"), 0);  // an output, not an input
    EXPECT_EQ(client.input_is_set(""), 0);
}

TEST(IOshareExchange, EqualNames) {
    BlockName name;
    IOsharemem_server server(names({"a", "a", "b"}), names({"o", "p", "o"}), name.c_str());
    server.setreset_input(0, 1);
    server.setreset_input(1, 2);
    server.setreset_input(2, 3);
    server.inputs_go();
    IOsharemem_client client(0, name.c_str());
    ASSERT_EQ(client.receive(), 1);
    EXPECT_EQ(client.input_is_set("a"), 2);  // the last equal name wins
    client.setreset_output("o", 9);          // every equal name is set
    EXPECT_EQ(server.output_value(0), 9);
    EXPECT_EQ(server.output_value(1), 0);
    EXPECT_EQ(server.output_value(2), 9);
}

// A server that ends without sharing_terminate leaves no block behind, and
// the client stops waiting.
TEST(IOshareExchange, ServerEndingWithoutTerminateEndsTheClientsWait) {
    BlockName name;
    auto server = std::make_unique<IOsharemem_server>(names({"a"}), names({"b"}), name.c_str());
    IOsharemem_client client(0, name.c_str());
    EXPECT_EQ(client.receive(), 0);
    server.reset();
    EXPECT_FALSE(block_exists(name.c_str()));
    testing::internal::CaptureStderr();
    EXPECT_EQ(client.receive(), -1);
    String err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("has gone"), String::npos) << err;
}

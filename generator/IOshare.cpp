// IOshare.cpp: the server and client sides of the shared block of input and
// output values.
#include "IOshare.h"

#include "formspp.h"
#include "g_time.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>

const char* const IOshare_default_block_name = "/Global_IOshare";

using IOshare_layout::Block;

namespace {

// Third lines of the failure windows (Latin-1).
const char* const server_hint =
    " Probablement erreur sur cr\xe9" "ation du fichier de m\xe9" "moire partag\xe9" "e";
const char* const client_hint =
    " Probablement serveur de m\xe9" "moire partag\xe9" "e non lanc\xe9 ?";

// Pause of the client's receive when no new inputs are there.
constexpr int receive_pause_microseconds = 10000;

// Writes one diagnostic line on the standard error stream.
void diagnostic(const String& line) {
    std::cerr.write(line.data(), static_cast<std::streamsize>(line.size()));
    std::cerr << '\n' << std::flush;
}

// Says why the block could not be set up (cause on the standard error stream,
// then the message window with the error code) and ends the process.
[[noreturn]] void give_up(const String& cause, int code, const char* hint) {
    diagnostic(cause);
    fl_show_Smessages("message Windows: Could not map view of file " + std::to_string(long(code)) +
                      "\n\n" + hint);
    std::exit(1);
}

String quoted(const String& text) { return "\"" + text + "\""; }

// Whether name can name a shared block: a name without slash, after the
// slashes it starts with, that is not "." or ".." (those name the directory
// of the blocks, or the one above it, which "exist already" for a server).
bool usable_block_name(const String& name) {
    const size_t start = name.find_first_not_of('/');
    if (start == String::npos) return false;
    const String rest = name.substr(start);
    return rest != "." && rest != ".." && rest.find('/') == String::npos;
}

// Gives up when name cannot name a shared block.
void check_block_name(const String& name, const char* side, const char* hint) {
    if (!usable_block_name(name))
        give_up(String("IOshare ") + side + ": " + quoted(name) +
                    " cannot be used as the name of a shared block",
                EINVAL, hint);
}

// Reads and writes of the block's integers. The other side writes the block
// from another process at any time: each integer is read and written whole,
// and the clocks order the values they announce (a side writes the values,
// then moves its clock; the other reads the clock, then the values).
int32_t load(const int32_t& field) { return __atomic_load_n(&field, __ATOMIC_RELAXED); }
void store(int32_t& field, int32_t v) { __atomic_store_n(&field, v, __ATOMIC_RELAXED); }
int32_t load_clock(const int32_t& clock) { return __atomic_load_n(&clock, __ATOMIC_ACQUIRE); }
void store_clock(int32_t& clock, int32_t v) { __atomic_store_n(&clock, v, __ATOMIC_RELEASE); }
// Increments a clock; it wraps past the largest int32_t.
void tick(int32_t& clock) { __atomic_fetch_add(&clock, 1, __ATOMIC_RELEASE); }

// The name held in a slot of a name area: a copy of the slot's bytes up to
// its first zero, the whole slot when it has none.
String slot_name(const char (&slot)[IOshare_layout::name_slot]) {
    char copy[IOshare_layout::name_slot];
    std::memcpy(copy, slot, sizeof copy);
    return String(copy, strnlen(copy, sizeof copy));
}

// Write-locks the whole block through the descriptor; the lock lasts while
// the descriptor's open file stays open, and goes when the process ends.
bool lock_block(int fd) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// Whether a server holds the block open through fd. When the system cannot
// tell, the server is taken as present.
bool block_locked(int fd) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (fcntl(fd, F_OFD_GETLK, &lock) != 0) return true;
    return lock.l_type != F_UNLCK;
}

// Checks that a names list fits in a name area: at most capacity names, each
// at most max_name_length bytes and free of zero bytes. Gives up otherwise.
void check_names_fit(const std::list<String>& names, const char* what) {
    using namespace IOshare_layout;
    if (names.size() > size_t(capacity))
        give_up("IOshare server: " + std::to_string(names.size()) + " " + what +
                    ", the shared block holds at most " + std::to_string(capacity),
                EINVAL, server_hint);
    for (const String& n : names) {
        if (n.size() > size_t(max_name_length))
            give_up("IOshare server: the name " + quoted(n) + " is longer than " +
                        std::to_string(max_name_length) + " characters",
                    EINVAL, server_hint);
        if (n.find('\0') != String::npos)
            give_up("IOshare server: a name of the " + String(what) + " holds a zero byte", EINVAL,
                    server_hint);
    }
}

// Writes the names in the name area, each slot filled with zeros after it.
void write_names(const std::list<String>& names, char (*area)[IOshare_layout::name_slot]) {
    int i = 0;
    for (const String& n : names) {
        std::memset(area[i], 0, IOshare_layout::name_slot);
        std::memcpy(area[i], n.data(), n.size());
        ++i;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Server

IOsharemem_server::IOsharemem_server(const std::list<String>& input_names,
                                     const std::list<String>& output_names,
                                     const char* block_name)
    : name(block_name ? block_name : IOshare_default_block_name) {
    using namespace IOshare_layout;
    check_block_name(name, "server", server_hint);
    check_names_fit(input_names, "inputs");
    check_names_fit(output_names, "outputs");

    handle = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (handle < 0) {
        int code = errno;
        if (code == EEXIST)
            give_up("IOshare server: the shared block " + quoted(name) +
                        " exists already: another server runs, or one ended without removing it",
                    code, server_hint);
        give_up("IOshare server: cannot create the shared block " + quoted(name) + ": " +
                    std::strerror(code),
                code, server_hint);
    }
    // From here on the block is ours: remove it again when setting up fails.
    auto abandon = [this](const String& cause, int code) {
        shm_unlink(name.c_str());
        close(handle);
        give_up(cause, code, server_hint);
    };
    if (ftruncate(handle, off_t(block_size)) != 0) {
        int code = errno;
        abandon("IOshare server: cannot size the shared block " + quoted(name) + ": " +
                    std::strerror(code),
                code);
    }
    struct stat st;
    if (fstat(handle, &st) != 0 || st.st_uid != geteuid() || st.st_size != off_t(block_size))
        abandon("IOshare server: the shared block " + quoted(name) +
                    " is not the block just created",
                EINVAL);
    void* view = mmap(nullptr, block_size, PROT_READ | PROT_WRITE, MAP_SHARED, handle, 0);
    if (view == MAP_FAILED) {
        int code = errno;
        abandon("IOshare server: cannot map the shared block " + quoted(name) + ": " +
                    std::strerror(code),
                code);
    }
    block = static_cast<Block*>(view);

    sem_init(&semaphore, 0, 0);
    nbr_inputs = int(input_names.size());
    nbr_outputs = int(output_names.size());
    store(block->nbr_inputs, nbr_inputs);
    store(block->nbr_outputs, nbr_outputs);
    for (int i = 0; i < nbr_inputs; ++i) store(block->input_values[i], 0);
    for (int i = 0; i < nbr_outputs; ++i) store(block->output_values[i], 0);
    write_names(input_names, block->input_names);
    write_names(output_names, block->output_names);
    store_clock(block->input_clock, 0);
    // The lock tells clients that the block is ready and its server alive: a
    // client arriving while the block is being filled is turned away.
    if (!lock_block(handle)) {
        int code = errno;
        munmap(block, block_size);
        abandon("IOshare server: cannot lock the shared block " + quoted(name) + ": " +
                    std::strerror(code),
                code);
    }
    sem_post(&semaphore);
}

IOsharemem_server::~IOsharemem_server() {
    fl_show_Smessages("server: fin...\n\n");
    shm_unlink(name.c_str());
    munmap(block, IOshare_layout::block_size);
    close(handle);  // releases the lock: a waiting client sees the server gone
    sem_destroy(&semaphore);
}

int IOsharemem_server::memory_ident() { return ident; }

void IOsharemem_server::inputs_go() { tick(block->input_clock); }

int IOsharemem_server::output_value(int i) {
    if (i < 0 || i >= nbr_outputs) return 0;
    return load(block->output_values[i]);
}

int IOsharemem_server::get_outputs_clock() {
    sem_wait(&semaphore);
    int clock = load_clock(block->output_clock);
    sem_post(&semaphore);
    return clock;
}

void IOsharemem_server::setreset_input(int i, int v) {
    if (i < 0 || i >= nbr_inputs) return;
    sem_wait(&semaphore);
    store(block->input_values[i], v);
    sem_post(&semaphore);
}

void IOsharemem_server::sharing_terminate() { store_clock(block->input_clock, -1); }

// ---------------------------------------------------------------------------
// Client

IOsharemem_client::IOsharemem_client(int /*unused*/, const char* block_name) {
    using namespace IOshare_layout;
    String name = block_name ? block_name : IOshare_default_block_name;
    check_block_name(name, "client", client_hint);
    handle = shm_open(name.c_str(), O_RDWR | O_CLOEXEC, 0);
    if (handle < 0) {
        int code = errno;
        give_up("IOshare client: cannot open the shared block " + quoted(name) + ": " +
                    std::strerror(code),
                code, client_hint);
    }
    auto abandon = [this](const String& cause, int code) {
        if (block) munmap(block, block_size);
        close(handle);
        give_up(cause, code, client_hint);
    };
    struct stat st;
    if (fstat(handle, &st) != 0) {
        int code = errno;
        abandon("IOshare client: cannot examine the shared block " + quoted(name) + ": " +
                    std::strerror(code),
                code);
    }
    if (st.st_uid != geteuid())
        abandon("IOshare client: the shared block " + quoted(name) + " belongs to user " +
                    std::to_string(st.st_uid) + ", not to this user (" +
                    std::to_string(geteuid()) + ")",
                EPERM);
    if (!S_ISREG(st.st_mode) || st.st_size != off_t(block_size))
        abandon("IOshare client: the shared block " + quoted(name) + " is " +
                    std::to_string(st.st_size) + " bytes long instead of " +
                    std::to_string(block_size),
                EINVAL);
    void* view = mmap(nullptr, block_size, PROT_READ | PROT_WRITE, MAP_SHARED, handle, 0);
    if (view == MAP_FAILED) {
        int code = errno;
        abandon("IOshare client: cannot map the shared block " + quoted(name) + ": " +
                    std::strerror(code),
                code);
    }
    block = static_cast<Block*>(view);
    if (!server_alive())
        abandon("IOshare client: no server holds the shared block " + quoted(name), ESRCH);

    int32_t in = load(block->nbr_inputs);
    int32_t out = load(block->nbr_outputs);
    if (in < 0 || in > capacity)
        abandon("IOshare client: the shared block " + quoted(name) + " announces " +
                    std::to_string(in) + " inputs, it holds 0 to " + std::to_string(capacity),
                EINVAL);
    if (out < 0 || out > capacity)
        abandon("IOshare client: the shared block " + quoted(name) + " announces " +
                    std::to_string(out) + " outputs, it holds 0 to " + std::to_string(capacity),
                EINVAL);

    store_clock(block->output_clock, 0);
    nbr_inputs = in;
    nbr_outputs = out;
    last_clock = 0;
    inputs.assign(size_t(nbr_inputs), 0);
}

IOsharemem_client::~IOsharemem_client() {
    munmap(block, IOshare_layout::block_size);
    close(handle);
}

bool IOsharemem_client::server_alive() { return block_locked(handle); }

int IOsharemem_client::receive() {
    int32_t clock = load_clock(block->input_clock);
    if (clock < 0) return -1;
    if (clock <= last_clock) {
        if (!server_alive()) {
            if (!server_gone_reported)
                diagnostic("IOshare client: the server of the shared block has gone without "
                           "ending the exchange");
            server_gone_reported = true;
            return -1;
        }
        g_usleep(receive_pause_microseconds);
        return 0;
    }
    last_clock = clock;
    for (int i = 0; i < nbr_inputs; ++i) inputs[size_t(i)] = load(block->input_values[i]);
    return 1;
}

void IOsharemem_client::outputs_refresh() { tick(block->output_clock); }

int IOsharemem_client::input_is_set(const String& name) {
    int value = 0;
    for (int i = 0; i < nbr_inputs; ++i)
        if (slot_name(block->input_names[i]) == name) value = inputs[size_t(i)];
    return value;
}

void IOsharemem_client::setreset_output(const String& name, int v) {
    for (int i = 0; i < nbr_outputs; ++i)
        if (slot_name(block->output_names[i]) == name) store(block->output_values[i], v);
}

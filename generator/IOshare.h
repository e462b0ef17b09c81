// IOshare.h: exchange of the input and output values of a controller through
// one named block of shared memory.
//
// The server (a simulator) drives the inputs and reads the outputs; the
// client (the controlled program) reads the inputs and sets the outputs.
// Values are integers addressed by the names of the inputs and outputs. Two
// counters tell each side that the other has produced: the input clock, which
// the server increments when a new set of inputs is ready (-1 once it ends the
// exchange), and the output clock, which the client increments when its
// outputs are ready.
//
// Cycle of use: the server sets inputs with setreset_input and calls
// inputs_go; the client polls receive until it returns 1, reads inputs with
// input_is_set, sets outputs with setreset_output and calls outputs_refresh;
// the server watches get_outputs_clock and reads outputs with output_value.
// sharing_terminate ends the exchange; receive then returns -1.
//
// The block is a POSIX shared-memory object (shm_open, mmap). The server
// creates it exclusively (mode 0600) and removes its name when it ends; the
// client attaches only to a block of the right size owned by its own user.
// The server locks the block once it has filled it and holds the lock until
// it ends, so that a client attaches only to a ready block and sees a server
// that died without ending the exchange. Neither side trusts
// what it reads from the block: counts are checked against the block's
// capacity and names are bounded by their slots.
#ifndef IOSHARE_H
#define IOSHARE_H

#include "Stringpp.h"

#include <semaphore.h>

#include <cstddef>
#include <cstdint>
#include <list>
#include <vector>

// Name of the shared block when the constructors are given none.
extern const char* const IOshare_default_block_name;  // "/Global_IOshare"

// Layout of the shared block: 4521 bytes, 32-bit integers in the byte order
// of the machine. A program on the other side reads the fields at these
// offsets, so the layout does not change.
namespace IOshare_layout {
constexpr int value_places = 50;  // places of each value array
constexpr int name_places = 41;   // names that each name area holds
constexpr int name_slot = 50;     // bytes of one name slot, its zero included
constexpr int max_name_length = name_slot - 1;
// Most inputs (and most outputs) that a block can describe.
constexpr int capacity = name_places;

struct Block {
    int32_t input_clock;   // 0 at creation, +1 per set of inputs, -1 at the end
    int32_t output_clock;  // 0 when the client attaches, +1 per set of outputs
    int32_t semaphore;     // place of a semaphore, left zero (see below)
    int32_t nbr_inputs;
    int32_t nbr_outputs;
    int32_t input_values[value_places];
    int32_t output_values[value_places];
    char input_names[name_places][name_slot];
    char output_names[name_places][name_slot];
    char unused;
};

// The semaphore that orders the server's own accesses is kept in the server's
// own memory, and its place in the block is left zero: a semaphore that the
// other side can write to could be made to block the server for ever, or to
// abort it inside the threads library; and the threads library's semaphore
// is larger than its place.

// Bytes of the block: everything up to its last field, without the padding
// that the compiler may add after it.
constexpr size_t block_size = offsetof(Block, unused) + 1;

static_assert(offsetof(Block, input_clock) == 0, "input clock at 0");
static_assert(offsetof(Block, output_clock) == 4, "output clock at 4");
static_assert(offsetof(Block, semaphore) == 8, "semaphore place at 8");
static_assert(offsetof(Block, nbr_inputs) == 12, "number of inputs at 12");
static_assert(offsetof(Block, nbr_outputs) == 16, "number of outputs at 16");
static_assert(offsetof(Block, input_values) == 20, "input values at 20");
static_assert(offsetof(Block, output_values) == 220, "output values at 220");
static_assert(offsetof(Block, input_names) == 420, "input names at 420");
static_assert(offsetof(Block, output_names) == 2470, "output names at 2470");
static_assert(offsetof(Block, unused) == 4520, "last byte at 4520");
static_assert(block_size == 4521, "4521 bytes");
}  // namespace IOshare_layout

// The side that creates the block, drives the inputs and reads the outputs.
class IOsharemem_server {
public:
    // Creates the block named block_name, writes the inputs' and outputs'
    // names with values 0, sets the input clock to 0 and releases the
    // semaphore once. When the names do not fit in the block, when block_name
    // cannot name a shared block ("/..", for one), or when the block cannot
    // be created (a block of that name exists already, for one), shows the
    // failure in a message window and ends the process with status 1.
    IOsharemem_server(const std::list<String>& inputs, const std::list<String>& outputs,
                      const char* block_name = IOshare_default_block_name);
    // Shows "server: fin...", removes the block's name and releases the block.
    ~IOsharemem_server();
    IOsharemem_server(const IOsharemem_server&) = delete;
    IOsharemem_server& operator=(const IOsharemem_server&) = delete;

    // The identifier of the exchange; 0 on this platform.
    int memory_ident();
    // Increments the input clock: a new set of inputs is ready.
    void inputs_go();
    // The value of output i when 0 <= i < the number of outputs, else 0.
    int output_value(int i);
    // The output clock, read under the semaphore.
    int get_outputs_clock();
    // Sets input i to v under the semaphore when 0 <= i < the number of
    // inputs; otherwise does nothing.
    void setreset_input(int i, int v);
    // Sets the input clock to -1: the exchange is over.
    void sharing_terminate();

private:
    int ident = 0;
    int handle = -1;                         // descriptor of the block
    IOshare_layout::Block* block = nullptr;  // the mapped block
    String name;
    int nbr_inputs = 0;    // as written in the block; the block's copy is not trusted
    int nbr_outputs = 0;
    sem_t semaphore;       // private to this process
};

// The side that attaches to the block, reads the inputs and sets the outputs.
class IOsharemem_client {
public:
    // Attaches to the block named block_name, sets the output clock to 0 and
    // copies the numbers of inputs and outputs. When block_name cannot name a
    // shared block, when there is no such block, when it is not the right
    // size or owned by another user, when no server holds it, or when its
    // counts exceed its capacity, shows the failure in a message window and
    // ends the process with status 1. The integer is not used.
    explicit IOsharemem_client(int unused, const char* block_name = IOshare_default_block_name);
    // Releases the block.
    ~IOsharemem_client();
    IOsharemem_client(const IOsharemem_client&) = delete;
    IOsharemem_client& operator=(const IOsharemem_client&) = delete;

    // -1 when the exchange is over (input clock negative, or the server gone
    // without ending it); 0 after a pause of 10000 microseconds when the input
    // clock has not grown since the last set taken; else takes the new set of
    // inputs into the client's copy and returns 1.
    int receive();
    // Increments the output clock: the outputs are ready.
    void outputs_refresh();
    // The client's copy of the value of the input named name (the last of
    // equal names), 0 when no input has that name.
    int input_is_set(const String& name);
    // Sets to v the value of every output named name.
    void setreset_output(const String& name, int v);

private:
    bool server_alive();

    int nbr_inputs = 0;
    int nbr_outputs = 0;
    IOshare_layout::Block* block = nullptr;
    int handle = -1;
    std::vector<int32_t> inputs;  // the client's copy of the input values
    int32_t last_clock = 0;
    bool server_gone_reported = false;
};

#endif

// The interrupt vector table: vectors in memory, handlers reached through
// it, chains, and the interrupt flag.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "platform/dos.h"
#include "platform/far.h"
#include "platform/host/testing/pc_harness.h"
#include "platform/interrupts.h"

namespace {

using namespace pc::test;

// Checks that interrupt vectors are real memory at 0000:0000 and that a call runs the handler its
// entry leads to. A handler returns INT_IRET to finish, or another vector for the call to go on
// to. Handlers are plain functions, so what they share with a test is kept in globals, which the
// test sets before it installs them.
IntVector g_previous15;
int g_other_calls = 0;

// A program's INT 15h hook that answers the size query and passes the rest.
IntVector answer_size_query(IntFrame& regs) {
    if (regs.ah() == 0x88) {
        regs.ax = 1234;
        return INT_IRET;
    }
    ++g_other_calls;
    return g_previous15;
}

// Stores the low 24 bits, lowest byte first: 0x180000 becomes 00 00 18.
void put_base(uint8_t* gdt, int at, uint32_t address) {
    gdt[at] = static_cast<uint8_t>(address);
    gdt[at + 1] = static_cast<uint8_t>(address >> 8);
    gdt[at + 2] = static_cast<uint8_t>(address >> 16);
}

// Descriptors are 8 bytes each, the source at 16 and the destination at 24: two bytes of limit,
// three of base, then the access byte, where 0x93 is a present, writable data segment.
uint8_t move_words(uint32_t from, uint32_t to, uint16_t words) {
    uint8_t gdt[48] = {};
    gdt[16] = gdt[17] = gdt[24] = gdt[25] = 0xFF;
    gdt[21] = gdt[29] = 0x93;
    put_base(gdt, 18, from);
    put_base(gdt, 26, to);
    return bios_ext_move(gdt, words);
}

TEST(VectorTable, VectorsLiveInMemoryAtZero) {
    Pc pc;
    const IntVector v = int_vector_of(answer_size_query);
    dos_setvect(0x60, v);
    // An entry is four bytes, offset before segment: vector 0x60 has them at 0x180 and 0x182.
    EXPECT_EQ(peek16(0, 0x60 * 4), v.off);
    EXPECT_EQ(peek16(0, 0x60 * 4 + 2), v.seg);
    poke16(0, 0x61 * 4, 0x1234);
    poke16(0, 0x61 * 4 + 2, 0x5678);
    EXPECT_TRUE(far_equal(dos_getvect(0x61), far_ptr(0x5678, 0x1234)));
}

TEST(VectorTable, AHandlerAlwaysGetsTheSameVector) {
    Pc pc;
    EXPECT_TRUE(far_equal(int_vector_of(answer_size_query), int_vector_of(answer_size_query)));
    dos_setvect(0x15, int_vector_of(answer_size_query));
    EXPECT_TRUE(far_equal(dos_getvect(0x15), int_vector_of(answer_size_query)));
    EXPECT_FALSE(far_is_null(dos_getvect(0x10)));
}

TEST(VectorTable, AProgramsInt15HookAnswersEveryCallerAndPassesTheRestOn) {
    Options o;
    // The XMS driver's own INT 15h hook would report 0 and hide the 3072 KB.
    o.xms = false;
    o.ext_kb = 3072;
    Pc pc(o);
    auto result = pc.run([] {
        EXPECT_EQ(bios_ext_size(), 3072);
        // Saved before the hook goes in; afterwards the hook would pass calls on to itself.
        g_previous15 = dos_getvect(0x15);
        g_other_calls = 0;
        dos_setvect(0x15, int_vector_of(answer_size_query));
        EXPECT_EQ(bios_ext_size(), 1234);
        IntFrame regs{};
        regs.ax = 0x8800;
        int_call(0x15, regs);
        EXPECT_EQ(regs.ax, 1234);

        // A block move goes on to the BIOS unchanged.
        const char text[] = "through the chain";
        far_write(far_ptr(0x2000, 0), text, sizeof text);
        // sizeof text is 18, so 10 words are moved, enough to include the NUL.
        EXPECT_EQ(move_words(0x20000, 0x180000, sizeof text / 2 + 1), 0);
        EXPECT_EQ(move_words(0x180000, 0x30000, sizeof text / 2 + 1), 0);
        char back[sizeof text] = {};
        far_read(back, far_ptr(0x3000, 0), sizeof text);
        EXPECT_STREQ(back, text);
        // Only the two moves were passed on; size queries end in the hook.
        EXPECT_EQ(g_other_calls, 2);
    });
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(bios_ext_size(), 3072) << "the program's end puts INT 15h back";
}

IntVector loops_to_itself(IntFrame&) { return int_vector_of(loops_to_itself); }

TEST(VectorTable, UnservedVectorsReturnAtOnceAndLoopsAreAMachineError) {
    Pc pc;
    IntFrame regs{};
    regs.ax = 0x1234;
    dos_setvect(0x62, far_ptr(0x4321, 0x10));  // nothing lives there
    int_call(0x62, regs);
    int_call(0x80, regs);  // never set: the BIOS's IRET
    EXPECT_EQ(regs.ax, 0x1234);
    // This chain never reaches INT_IRET, so the dispatcher has to give up rather than hang.
    dos_setvect(0x63, int_vector_of(loops_to_itself));
    EXPECT_THROW(int_call(0x63, regs), std::runtime_error);
}

int g_breaks = 0;
IntVector count_break(IntFrame&) {
    ++g_breaks;
    return INT_IRET;
}

TEST(Interrupts, CtrlBreakWaitsWhileInterruptsAreDisabled) {
    Pc pc;
    g_breaks = 0;
    auto result = pc.run([&] {
        dos_setvect(0x1B, int_vector_of(count_break));
        const uint16_t flags = int_disable();
        EXPECT_NE(flags & INT_FLAG_IF, 0);
        pc.press_ctrl_break();
        EXPECT_EQ(g_breaks, 0);
        // The inner pair saves flags with interrupts already off, so its restore leaves them off.
        // Only the outer restore delivers the waiting break.
        const uint16_t inner = int_disable();
        int_restore(inner);
        EXPECT_EQ(g_breaks, 0) << "still disabled";
        int_restore(flags);
        EXPECT_EQ(g_breaks, 1);
    });
    EXPECT_EQ(result.exit_code, 0);
}

}  // namespace

// The program's steps, for the page: the program's own file is compiled
// with coverage guards (-fsanitize-coverage=trace-pc-guard), which call
// these at the start of each of its basic blocks, and with its comparisons
// traced (trace-cmp).  Each guard keeps the step at which its block last
// began, so that the page can tell, for each of the program's functions on
// the stack, the block it stands in; and for each block, the value it last
// compared with a constant, so that the page can tell the length the
// program read.  No call into JavaScript per step: the page reads the
// guards and the values only when the program reads or reads the clock.

#include <cstddef>
#include <cstdint>

namespace {
std::uint32_t *first_guard = nullptr;
std::uint32_t *running = nullptr; // the guard of the block that runs
std::int32_t *compared = nullptr; // a value for each guard
} // namespace

extern "C" {

// Where the guards and the compared values are, told to the page once
// (position.js).
void steps_begin(std::uint32_t *first, std::size_t count,
                 std::int32_t *values);

void __sanitizer_cov_trace_pc_guard_init(std::uint32_t *start,
                                         std::uint32_t *stop) {
    const auto count = static_cast<std::size_t>(stop - start);
    first_guard = start;
    compared = new std::int32_t[count]();
    steps_begin(start, count, compared);
}

void __sanitizer_cov_trace_pc_guard(std::uint32_t *guard) {
    static std::uint32_t step = 0;
    *guard = ++step;
    running = guard;
}

// A comparison with a constant, which the compiler passes first.
void __sanitizer_cov_trace_const_cmp4(std::uint32_t /*constant*/,
                                      std::uint32_t value) {
    if (running != nullptr) {
        compared[running - first_guard] = static_cast<std::int32_t>(value);
    }
}

// The page needs no other comparison.
void __sanitizer_cov_trace_cmp1(std::uint8_t, std::uint8_t) {}
void __sanitizer_cov_trace_cmp2(std::uint16_t, std::uint16_t) {}
void __sanitizer_cov_trace_cmp4(std::uint32_t, std::uint32_t) {}
void __sanitizer_cov_trace_cmp8(std::uint64_t, std::uint64_t) {}
void __sanitizer_cov_trace_const_cmp1(std::uint8_t, std::uint8_t) {}
void __sanitizer_cov_trace_const_cmp2(std::uint16_t, std::uint16_t) {}
void __sanitizer_cov_trace_const_cmp8(std::uint64_t, std::uint64_t) {}
void __sanitizer_cov_trace_switch(std::uint64_t, std::uint64_t *) {}
}

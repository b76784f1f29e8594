// The program's steps, for the page's source view: the program's own file
// is compiled with coverage guards (-fsanitize-coverage=trace-pc-guard),
// which call these at the start of each of its basic blocks.  Each guard
// keeps the step at which its block last began, so that the page can tell,
// for each of the program's functions on the stack, the block it stands
// in.  No call into JavaScript per step: the page reads the guards only
// when the program reads or reads the clock.

#include <cstddef>
#include <cstdint>

extern "C" {

// Where the guards are, told to the page once (marker.js).
void steps_begin(std::uint32_t *first, std::size_t count);

void __sanitizer_cov_trace_pc_guard_init(std::uint32_t *start,
                                         std::uint32_t *stop) {
    steps_begin(start, static_cast<std::size_t>(stop - start));
}

void __sanitizer_cov_trace_pc_guard(std::uint32_t *guard) {
    static std::uint32_t step = 0;
    *guard = ++step;
}
}

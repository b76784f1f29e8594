// Preloaded into node (--require) to fake the program's clock for a run,
// as libfaketime does for a native one.  PALINDROME_CLOCK is "start,step":
// the clock starts at the Unix second start and moves on step seconds at
// every read (0: it stands still).
const [start, step] = process.env.PALINDROME_CLOCK.split(",").map(Number);
let reads = 0;
Date.now = () => (start + step * reads++) * 1000;

// The run's steps, as the page records them for looking back ("Verlauf"):
// pure logic, which main.js feeds and the unit tests drive.  A step is
// one of the program's reads or clock reads, as the worker tells it:
// {clock, chain, table, length, second, written} (a clock read or not,
// its own functions with their lines, its table, the length it read, the
// second it read last, how many bytes it had written to its output).
//
// From the steps in their order the recorder also tells what the program
// draws, as the page can know it honestly (map.drawing says where the
// builder seeds, draws a slot first, and draws it again): a clock read on
// the builder's seeding line begins a build, with nothing drawn; one on
// its first draw's line draws the next slot; one on the line that draws
// again draws the same slot again.  The half the build fills follows from
// the length it read, halved as the program halves it.
//
// Memory is bounded: a step takes about 100 bytes, in columns of typed
// arrays, and a run keeps its newest CAP steps; older ones are dropped,
// and the steps keep their numbers.

export const CAP = 10000;

// The program's half of a length: odd lengths, negative ones too, keep a
// digit back for the middle; the division truncates.
export function halfOf(length) {
  return Math.trunc(length % 2 !== 0 ? (length - 1) / 2 : length / 2);
}

// The columns for so many steps of slots slots each, holding what the
// columns given hold.
function grown(length, slots, columns) {
  const made = {
    chain: new Uint16Array(length), table: new Int32Array(length * slots), length: new Int32Array(length),
    second: new Float64Array(length), written: new Uint32Array(length), clock: new Uint8Array(length),
    slot: new Int8Array(length), draws: new Uint16Array(length), again: new Uint8Array(length),
    half: new Int8Array(length), changed: new Int8Array(length),
  };
  if (columns !== null) {
    for (const name of Object.keys(made)) {
      made[name].set(columns[name]);
    }
  }
  return made;
}

// What the program draws at a step with this chain and second, after the
// step before (null at the run's start): {slot, draws, again, half}, the
// slot it draws (0: none), how often it has drawn that slot in that
// second, this draw too, whether it draws it again, and the build's half
// (null before the first build).  drawing is the map's.
function drawAfter(drawing, before, chain, second, length) {
  const last = before || { slot: 0, draws: 0, half: null, second: null };
  const frame = chain.find(({ name }) => name === drawing.function);
  switch (frame && frame.lines.length === 1 ? frame.lines[0] : null) {
    case drawing.seed:
      return { slot: 0, draws: 0, again: false, half: halfOf(length) };
    case drawing.first:
      return { slot: last.slot + 1, draws: 1, again: false, half: last.half };
    case drawing.again:
      return { slot: last.slot, draws: last.second === second ? last.draws + 1 : 1, again: true, half: last.half };
    default:
      return { slot: 0, draws: 0, again: false, half: last.half };
  }
}

// The slot that changed last: where a whole table differs from the one
// of the step before (its slots from first on), the last such slot, else
// where it last changed (0: none yet).
function changedAfter(first, before, table) {
  if (before === null) {
    return 0;
  }
  for (let at = before.table.length; at >= 1; at--) {
    if (before.table[at - 1] !== table[at - 1 + first]) {
      return at - 1 + first;
    }
  }
  return before.changed;
}

export function createRecorder(map, cap = CAP) {
  const slots = map.table.slots - map.table.first;
  const chains = [];
  const chainIds = new Map();
  let size = 0;
  let columns = null;
  let total = 0; // steps recorded in this run, the newest's number

  // Where step number `number` is kept, if it still is; the oldest kept.
  const place = (number) => (number - 1) % cap;
  const oldest = () => Math.max(1, total - cap + 1);
  const kept = (number) => number >= oldest() && number <= total;

  function chainId(chain) {
    const key = JSON.stringify(chain);
    if (!chainIds.has(key)) {
      chainIds.set(key, chains.length);
      chains.push(chain);
    }
    return chainIds.get(key);
  }

  function at(number) {
    if (!kept(number)) {
      return null;
    }
    const i = place(number);
    return {
      number,
      clock: columns.clock[i] === 1,
      chain: chains[columns.chain[i]],
      // (A copy: the newest steps take the oldest's places.)
      table: columns.table.slice(i * slots, (i + 1) * slots),
      length: columns.length[i],
      second: Number.isNaN(columns.second[i]) ? null : columns.second[i],
      written: columns.written[i],
      slot: columns.slot[i],
      draws: columns.draws[i],
      again: columns.again[i] === 1,
      half: columns.half[i] === -128 ? null : columns.half[i],
      changed: columns.changed[i],
    };
  }

  return {
    // Records a step of the program's, as the worker told it.
    add({ clock, chain, table, length, second, written }) {
      const before = at(total);
      const drawn = drawAfter(map.drawing, before, chain, second, length);
      const changed = changedAfter(map.table.first, before, table);
      total++;
      if (total <= cap && total > size) {
        size = Math.min(cap, Math.max(256, size * 2));
        columns = grown(size, slots, columns);
      }
      const i = place(total);
      columns.clock[i] = clock ? 1 : 0;
      columns.chain[i] = chainId(chain);
      columns.table.set(table.slice(map.table.first, map.table.first + slots), i * slots);
      columns.length[i] = length;
      // (No second read yet: NaN, kept apart as null.)
      columns.second[i] = second === null ? NaN : second;
      columns.written[i] = written;
      columns.slot[i] = drawn.slot;
      columns.draws[i] = drawn.draws;
      columns.again[i] = drawn.again ? 1 : 0;
      // (A half beyond what the table holds is never built, a half below
      // 0 none: either fits in a byte as it reads; null is kept apart.)
      columns.half[i] = drawn.half === null ? -128 : Math.max(-127, Math.min(127, drawn.half));
      columns.changed[i] = changed;
    },
    // A new run: nothing recorded.
    clear() {
      total = 0;
      size = 0;
      columns = null;
      chains.length = 0;
      chainIds.clear();
    },
    // The newest step's number, and the oldest's still kept.
    get total() {
      return total;
    },
    get first() {
      return oldest();
    },
    // The memory its columns take.
    get bytes() {
      return columns === null ? 0 : Object.values(columns).reduce((sum, column) => sum + column.byteLength, 0);
    },
    // A step by its number, if it is kept: what the worker told, with the
    // slot drawn, how often in its second, the build's half, and the slot
    // that changed last.
    at,
    // All steps kept, oldest first.
    steps() {
      return Array.from({ length: total - oldest() + 1 }, (_, offset) => at(oldest() + offset)).filter(Boolean);
    },
    // The same for where the program stands now, after the newest step,
    // as if the read it stands at were answered in the second it read
    // last: where is {chain, table, length, second}, its table the whole
    // of the program's.
    live(where) {
      const before = at(total);
      return {
        chain: where.chain,
        table: where.table.slice(map.table.first, map.table.first + slots),
        second: where.second,
        ...drawAfter(map.drawing, before, where.chain, where.second, where.length),
        changed: changedAfter(map.table.first, before, where.table),
      };
    },
  };
}

// The saved session's name and text.
import assert from "node:assert/strict";
import { test } from "node:test";

import { fileName, fileText } from "../../web/page/saving.js";

test("the file is named with the learner's own time, not UTC", () => {
  const zone = process.env.TZ;
  try {
    // Half past eleven at night in UTC is the next day in Germany, and
    // the hour is the same in neither season.
    process.env.TZ = "Europe/Berlin";
    assert.equal(fileName(new Date(Date.UTC(2026, 0, 31, 23, 30, 5))), "palindrom-2026-02-01-00-30-05.txt");
    assert.equal(fileName(new Date(Date.UTC(2026, 6, 1, 9, 8, 7))), "palindrom-2026-07-01-11-08-07.txt");
    process.env.TZ = "UTC";
    assert.equal(fileName(new Date(Date.UTC(2026, 0, 31, 23, 30, 5))), "palindrom-2026-01-31-23-30-05.txt");
  } finally {
    if (zone === undefined) {
      delete process.env.TZ;
    } else {
      process.env.TZ = zone;
    }
  }
});

const TEXT = "Titel\n\n5\nj\n";

for (const [platform, text] of [["Win32", TEXT.replace(/\n/g, "\r\n")], ["Windows", TEXT.replace(/\n/g, "\r\n")],
  ["Linux x86_64", TEXT], ["MacIntel", TEXT], ["iPad", TEXT], ["", TEXT]]) {
  test(`the line ends on ${platform || "an unnamed system"}`, () => {
    assert.equal(fileText(TEXT, platform), text);
  });
}

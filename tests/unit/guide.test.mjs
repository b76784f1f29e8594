// The learners' guide, from their plain text to the page's markup.
import assert from "node:assert/strict";
import { test } from "node:test";

import { guide } from "../../web/make/guide.mjs";

const TEXT = `Palindrom
=========

Ein Satz, der
weitergeht.


Zum Herunterladen
-----------------

Linux:    tar xzf datei.tar.gz


Im Browser
----------

1. Tippe eine Zahl,
   etwa 5.
2. Druecke Enter.

Anleitung:   Zeigt diesen Text.
Quelltext:   Zeigt das Programm,
             in C++.
A− und A+:   Schrift.

A < B & C > D.
`;

test("headings, paragraphs, steps and labels", () => {
  assert.equal(guide(TEXT, ["Zum Herunterladen"]), [
    "<section><p>Ein Satz, der weitergeht.</p></section>",
    "<section><h3>Im Browser</h3>"
      + "<ol><li>Tippe eine Zahl, etwa 5.</li><li>Druecke Enter.</li></ol>"
      + "<dl><dt>Anleitung:</dt><dd>Zeigt diesen Text.</dd>"
      + "<dt>Quelltext:</dt><dd>Zeigt das Programm, in C++.</dd><dt>A− und A+:</dt><dd>Schrift.</dd></dl>"
      + "<p>A &lt; B &amp; C &gt; D.</p></section>",
  ].join("\n"));
});

test("a section kept shows its heading and text", () => {
  assert.match(guide(TEXT), /<h3>Zum Herunterladen<\/h3><p>Linux:    tar xzf datei.tar.gz<\/p>/);
});

// (Blanks inside a line stay, for the browser to collapse.)
test("a label alone, one blank after a colon, or a label with unindented text after it, is a paragraph", () => {
  assert.equal(guide("Windows:  Klicke doppelt.\n"), "<section><p>Windows:  Klicke doppelt.</p></section>");
  assert.equal(guide("Eins:  a\nZwei:  b\nweiter\n"), "<section><p>Eins:  a Zwei:  b weiter</p></section>");
  assert.equal(guide("Es fragt: nein.\nEs sagt: ja.\n"), "<section><p>Es fragt: nein. Es sagt: ja.</p></section>");
});

test("a section to leave out that is not there fails the build", () => {
  assert.throws(() => guide(TEXT, ["So startest du es"]), /no section "So startest du es"/);
});

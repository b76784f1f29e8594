// Drives Debian's firefox-esr for tests/browsers.py: puppeteer-core speaks
// WebDriver BiDi to it, so no geckodriver is needed.  One request a line on
// standard input, one JSON reply a line on standard output:
//   {"op": "start", "downloads": folder}  -> {"value": browser process id}
//   {"op": "open", "url": ...}
//   {"op": "frame"}                 (scripts and clicks go to the first frame)
//   {"op": "top"}                   (and back to the page)
//   {"op": "eval", "expression": ...} -> {"value": its value}
//   {"op": "type", "text": ...}     ("\n" is Enter, "\b" Backspace, "\t" Tab,
//                                    "\u2191", "\u2193" and "\u2190" the arrow
//                                    keys up, down and left, "\u238b" Escape)
//   {"op": "ctrl", "key": "d"}
//   {"op": "click", "selector": ...}
//   {"op": "find_accessible", "role": ..., "name": ...}  -> {"value": its id}
//   {"op": "double_click", "x": ..., "y": ...}   (CSS pixels of the viewport)
//   {"op": "resize", "width": ..., "height": ...}
//   {"op": "close"}
// A failure is {"error": text}.  puppeteer-core is taken from the
// node_modules named in $PALINDROME_NODE_MODULES: nothing is fetched here.

import { createRequire } from "node:module";
import { join } from "node:path";
import { createInterface } from "node:readline";

const require = createRequire(join(process.env.PALINDROME_NODE_MODULES || ".", "noop.js"));
const puppeteer = require("puppeteer-core");

let browser = null;
let page = null;
// Where scripts and clicks go: the page, or a frame of it.
let target = null;

const ops = {
  async start({ downloads }) {
    browser = await puppeteer.launch({
      browser: "firefox",
      executablePath: "/usr/bin/firefox-esr",
      headless: true,
      defaultViewport: { width: 1024, height: 768 },
      extraPrefsFirefox: {
        // Lets a test fill the clipboard for a paste without a user's click.
        "dom.events.testing.asyncClipboard": true,
        // Downloads go to the folder given, unasked.
        "browser.download.dir": downloads,
        "browser.download.folderList": 2,
        "browser.download.useDownloadDir": true,
        "browser.download.always_ask_before_handling_new_types": false,
        "browser.download.start_downloads_in_tmp_dir": false,
        "browser.download.alwaysOpenPanel": false,
      },
    });
    page = (await browser.pages())[0] || (await browser.newPage());
    target = page;
    return browser.process().pid;
  },
  async open({ url }) {
    target = page;
    await page.goto(url, { waitUntil: "load" });
  },
  async frame() {
    target = page.mainFrame().childFrames()[0];
  },
  async top() {
    target = page;
  },
  async eval({ expression }) {
    return target.evaluate(expression);
  },
  async type({ text }) {
    // Runs of plain characters at once, the named keys as themselves.
    const named = { "\n": "Enter", "\b": "Backspace", "\u2191": "ArrowUp", "\u2193": "ArrowDown",
      "\u2190": "ArrowLeft", "\u2192": "ArrowRight", "\u21f1": "Home", "\u21f2": "End", "\u238b": "Escape",
      "\t": "Tab" };
    for (const part of text.split(/([\n\b\t\u2190\u2191\u2192\u2193\u21f1\u21f2\u238b])/)) {
      if (part in named) {
        await page.keyboard.press(named[part]);
      } else if (part !== "") {
        await page.keyboard.type(part);
      }
    }
  },
  async ctrl({ key }) {
    await page.keyboard.down("Control");
    await page.keyboard.press(key);
    await page.keyboard.up("Control");
  },
  async click({ selector }) {
    await target.click(selector);
  },
  async find_accessible({ role, name }) {
    // Firefox's own accessibility tree, through WebDriver BiDi.
    const found = await page.$(`::-p-aria([name=${JSON.stringify(name)}][role=${JSON.stringify(role)}])`);
    return found ? found.evaluate((element) => element.id) : null;
  },
  async click_at({ x, y }) {
    await page.mouse.click(x, y);
  },
  async double_click({ x, y }) {
    await page.mouse.click(x, y, { count: 2 });
  },
  async resize({ width, height }) {
    await page.setViewport({ width, height });
  },
  async close() {
    if (browser) {
      await browser.close();
      browser = null;
    }
  },
};

const reply = (message) => process.stdout.write(JSON.stringify(message) + "\n");

for await (const line of createInterface({ input: process.stdin })) {
  const request = JSON.parse(line);
  try {
    const value = await ops[request.op](request);
    reply(value === undefined ? {} : { value });
  } catch (error) {
    reply({ error: String(error && error.stack ? error.stack : error) });
  }
  if (request.op === "close") {
    break;
  }
}
if (browser) {
  await browser.close();
}

// The web game on a phone-sized headless Chromium, played by real touches: the page served
// as a static folder, a 390x844 CSS-pixel screen at twice the pixels, touch enabled.
//
//   ARMORY_WEB_DIR=build-web node --test tests/web/     (scripts/test does this)
//
// One browser session goes through the steps in order, each a subtest: the page loads with
// no console error, the title renders, a touch on the title enters the armory, a touch on
// BUY CASE buys a case, a reload keeps it, the game starts offline from its cache and a new
// build replaces that cache, a hidden page pauses and saves, a second page waits for the
// first, a lost WebGL context restarts from the saves, a bad script line is refused with its
// error, a level plays to its end through window.armory.run, the publisher events are kept
// and shown, and a damaged stored record is set aside.

import { test } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { createRequire } from "node:module";
import fs from "node:fs";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const source = path.resolve(here, "../..");
const require = createRequire(import.meta.url);
const { chromium } = require("playwright-core");

const webDir = path.resolve(source, process.env.ARMORY_WEB_DIR || "build-web");
const chromiumPath = process.env.ARMORY_CHROMIUM || "/usr/bin/chromium";
const shotDir = process.env.ARMORY_WEB_SHOTS || path.join(webDir + ".cmake", "browser-test");
const tuning = JSON.parse(fs.readFileSync(path.join(source, "data", "tuning.json"), "utf8"));

// Headless Chromium with WebGL 2 in software (SwiftShader).
export function chromiumArgs() {
  const args = ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");  // root cannot sandbox
  return args;
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

async function serve(dir) {
  const port = await freePort();
  const child = spawn("python3", ["-m", "http.server", String(port), "--bind", "127.0.0.1", "--directory", dir],
                      { stdio: "ignore" });
  const url = `http://127.0.0.1:${port}/`;
  for (let i = 0; i < 100; ++i) {
    try {
      if ((await fetch(url)).ok) return { url, child };
    } catch { /* not listening yet */ }
    await new Promise((r) => setTimeout(r, 100));
  }
  child.kill();
  throw new Error(`the static server on port ${port} did not answer`);
}

// The pixels of a PNG as written by Chromium (8-bit RGB or RGBA, not interlaced).
function decodePng(buffer) {
  let at = 8;
  let width = 0, height = 0, channels = 0;
  const data = [];
  while (at < buffer.length) {
    const length = buffer.readUInt32BE(at);
    const type = buffer.toString("ascii", at + 4, at + 8);
    const body = buffer.subarray(at + 8, at + 8 + length);
    if (type === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      assert.equal(body[8], 8, "8-bit PNG");
      assert.equal(body[12], 0, "not interlaced");
      channels = { 2: 3, 6: 4 }[body[9]];
      assert.ok(channels, "RGB or RGBA PNG");
    } else if (type === "IDAT") {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const out = Buffer.alloc(width * height * 3);
  const prev = Buffer.alloc(stride), row = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? row[x - channels] : 0, b = prev[x], c = x >= channels ? prev[x - channels] : 0;
      let p = line[x];
      if (filter === 1) p += a;
      else if (filter === 2) p += b;
      else if (filter === 3) p += (a + b) >> 1;
      else if (filter === 4) {
        const q = a + b - c, pa = Math.abs(q - a), pb = Math.abs(q - b), pc = Math.abs(q - c);
        p += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      row[x] = p & 255;
    }
    for (let x = 0; x < width; ++x) row.copy(out, (y * width + x) * 3, x * channels, x * channels + 3);
    row.copy(prev);
  }
  return { width, height, pixels: out };
}

function hexColour(hex) {
  return [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));
}

// Pixels within `tolerance` of `colour` in the rows [y0, y1) of the image.
function countNear(image, colour, tolerance, y0 = 0, y1 = image.height) {
  let n = 0;
  for (let y = y0; y < y1; ++y)
    for (let x = 0; x < image.width; ++x) {
      const i = (y * image.width + x) * 3;
      if (Math.max(Math.abs(image.pixels[i] - colour[0]), Math.abs(image.pixels[i + 1] - colour[1]),
                   Math.abs(image.pixels[i + 2] - colour[2])) <= tolerance) ++n;
    }
  return n;
}

async function tapElement(page, name) {
  const r = await page.evaluate((n) => window.armory.rect(n), name);
  assert.ok(r, `${name} is on screen`);
  await page.touchscreen.tap(r.x + r.w / 2, r.y + r.h / 2);
}

const dump = (page) => page.evaluate(() => window.armory.dump());
const activeCases = (state) => state.board.filter((c) => c.active).length;

test("the web game on a phone-sized screen", { timeout: 600000 }, async (t) => {
  if (!fs.existsSync(path.join(webDir, "index.html"))) throw new Error(`no web build in ${webDir}: run scripts/web`);
  fs.mkdirSync(shotDir, { recursive: true });
  // A copy is served, so that a new build can be played by changing its files.
  const served = fs.mkdtempSync(path.join(os.tmpdir(), "armory-web-"));
  fs.cpSync(webDir, served, { recursive: true });
  const server = await serve(served);
  const browser = await chromium.launch({ executablePath: chromiumPath, headless: true, args: chromiumArgs() });
  const context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 2,
                                             hasTouch: true, isMobile: true });
  const problems = [], lines = [];
  const watch = (p) => {
    p.on("console", (m) => {
      if (m.type() === "error") problems.push(m.text());
      else lines.push(m.text());
    });
    p.on("pageerror", (e) => problems.push(e.message));
    // A request that a reload cuts short (net::ERR_ABORTED, the icon often) is no fault.
    p.on("requestfailed", (r) => {
      const why = r.failure()?.errorText;
      if (why !== "net::ERR_ABORTED") problems.push(`${r.url()}: ${why}`);
    });
  };
  let page = await context.newPage();
  watch(page);
  const waitReady = () => page.waitForFunction(() => window.armory && window.armory.ready, null, { timeout: 60000 });
  const waitFor = (predicate, arg) => page.waitForFunction(predicate, arg, { timeout: 30000 });
  try {
    await t.test("the page loads and shows the title with no console error", async () => {
      await page.goto(server.url);
      await waitReady();
      const state = await dump(page);
      assert.equal(state.phase, "Menu");
      const size = await page.evaluate(() => {
        const c = document.getElementById("canvas");
        return { width: c.width, height: c.height, scrollHeight: document.documentElement.scrollHeight };
      });
      assert.deepEqual([size.width, size.height], [780, 1688], "the canvas has one pixel per device pixel");
      assert.equal(size.scrollHeight, 844, "the page does not scroll");
      assert.deepEqual(problems, []);
    });

    await t.test("the title renders: its gold name in the upper half, white text, a varied picture", async () => {
      // Frames after the first, so the pulse of TAP TO PLAY is under way.
      await page.waitForTimeout(300);
      const png = await page.screenshot({ path: path.join(shotDir, "title.png") });
      const image = decodePng(png);
      assert.deepEqual([image.width, image.height], [780, 1688]);
      const gold = countNear(image, hexColour(tuning.palette.gold), 24, 0, image.height / 2);
      assert.ok(gold > 4000, `gold title pixels in the upper half: ${gold}`);
      const white = countNear(image, [255, 255, 255], 12);
      assert.ok(white > 4000, `white text pixels: ${white}`);
      const colours = new Set();
      for (let i = 0; i < image.pixels.length; i += 3 * 97)
        colours.add((image.pixels[i] >> 4) << 8 | (image.pixels[i + 1] >> 4) << 4 | (image.pixels[i + 2] >> 4));
      assert.ok(colours.size > 20, `distinct colours: ${colours.size}`);
    });

    await t.test("a touch on the title enters the armory", async () => {
      await page.touchscreen.tap(195, 422);
      await waitFor(() => window.armory.dump().phase === "Merge");
      assert.deepEqual(problems, []);
    });

    let bought;
    await t.test("a touch on BUY CASE buys a case, and the storage gets it", async () => {
      const before = await dump(page);
      assert.equal(activeCases(before), 0);
      await tapElement(page, "BuyCaseButton");
      await waitFor(() => window.armory.dump().board.some((c) => c.active));
      await page.evaluate(() => window.armory.saved());
      bought = await dump(page);
      assert.equal(bought.store.pending, 0, "the storage has every save");
      assert.equal(bought.store.written, bought.store.saves);
      assert.equal(activeCases(bought), 1);
      assert.ok(bought.record.gold < before.record.gold, `gold ${before.record.gold} -> ${bought.record.gold}`);
    });

    await t.test("a reload keeps the purchase", async () => {
      await page.reload();
      await waitReady();
      const state = await dump(page);
      assert.equal(activeCases(state), 1);
      assert.deepEqual(state.record, bought.record);
      assert.deepEqual(problems, []);
    });

    await t.test("after its first load the game starts with no network, from its versioned cache", async () => {
      const version = /var VERSION = "([0-9a-f]+)"/.exec(fs.readFileSync(path.join(webDir, "sw.js"), "utf8"))[1];
      const cache = await page.evaluate(async () => {
        await navigator.serviceWorker.ready;
        const names = await caches.keys();
        const files = names.length ? (await (await caches.open(names[0])).keys()).map((r) => new URL(r.url).pathname) : [];
        return { names, files };
      });
      assert.deepEqual(cache.names, [`armory-run-${version}`]);
      for (const file of ["/", "/index.html", "/armory-run.js", "/armory-run.wasm", "/armory-run.data"])
        assert.ok(cache.files.includes(file), `${file} is cached`);
      await context.setOffline(true);
      try {
        await page.reload();
        await waitReady();
        assert.equal(activeCases(await dump(page)), 1);
      } finally {
        await context.setOffline(false);
      }
    });

    await t.test("a new build replaces the cache of the old one", async () => {
      const worker = path.join(served, "sw.js");
      const next = "0123456789abcdef";
      fs.writeFileSync(worker, fs.readFileSync(worker, "utf8").replace(/var VERSION = "[0-9a-f]+"/, `var VERSION = "${next}"`));
      await page.reload();
      await waitReady();
      let names = [];
      for (let i = 0; i < 100 && !(names.length === 1 && names[0] === `armory-run-${next}`); ++i) {
        await page.waitForTimeout(100);
        names = await page.evaluate(() => caches.keys());
      }
      assert.deepEqual(names, [`armory-run-${next}`]);
      assert.equal(activeCases(await dump(page)), 1, "the saves stay");
    });

    await t.test("a hidden page pauses the game and hands the record to storage; a tap resumes", async () => {
      // Headless Chromium keeps every page visible, so the page is told it is hidden the
      // way a browser tells it: document.hidden and a visibilitychange event.
      const setHidden = (hidden) => page.evaluate((h) => {
        Object.defineProperty(document, "hidden", { configurable: true, get: () => h });
        Object.defineProperty(document, "visibilityState", { configurable: true, get: () => (h ? "hidden" : "visible") });
        document.dispatchEvent(new Event("visibilitychange"));
      }, hidden);
      const copies = () => page.evaluate(() => Module.armoryStorage.requested);
      const before = await copies();
      await setHidden(true);
      assert.ok(await copies() > before, "hiding the page starts a copy to IndexedDB");
      await page.evaluate(() => window.armory.saved());
      const hidden = await dump(page);
      assert.equal(hidden.paused, true);
      assert.equal(hidden.store.pending, 0, "every save is in storage");
      await page.waitForTimeout(500);
      assert.equal((await dump(page)).frame, hidden.frame, "no frame runs while hidden");
      await setHidden(false);
      await page.waitForTimeout(300);
      assert.equal((await dump(page)).frame, hidden.frame, "still paused until a tap");
      await page.touchscreen.tap(195, 422);
      await page.waitForFunction((f) => window.armory.dump().frame > f, hidden.frame, { timeout: 5000 });
      assert.equal((await dump(page)).paused, false);
    });

    await t.test("a second page waits while the game is open in the first", async () => {
      const second = await context.newPage();
      try {
        await second.goto(server.url);
        await second.waitForTimeout(1500);
        assert.equal(await second.evaluate(() => window.armory.ready), false);
        assert.match(await second.textContent("#status"), /open in another tab/);
        await page.close();
        await second.waitForFunction(() => window.armory && window.armory.ready, null, { timeout: 60000 });
        assert.equal(activeCases(await dump(second)), 1);
      } finally {
        if (!second.isClosed()) await second.close();
      }
      page = await context.newPage();
      watch(page);
      await page.goto(server.url);
      await waitReady();
    });

    await t.test("a lost WebGL context starts the game again from its saves", async () => {
      const before = await dump(page);
      const reloaded = page.waitForEvent("load", { timeout: 30000 });
      await page.evaluate(async () => {
        const lose = document.getElementById("canvas").getContext("webgl2").getExtension("WEBGL_lose_context");
        lose.loseContext();
        await new Promise((r) => setTimeout(r, 200));
        lose.restoreContext();
      });
      await reloaded;
      await waitReady();
      const after = await dump(page);
      assert.deepEqual(after.record, before.record);
      assert.deepEqual(problems, []);
    });

    await t.test("a bad script line is refused with its line and changes nothing", async () => {
      const before = await dump(page);
      const error = await page.evaluate(() => window.armory.run("frames 2\nfly away").then(() => "", (e) => e.message));
      assert.equal(error, "line 2: unknown command 'fly' in 'fly away'");
      assert.equal((await dump(page)).phase, before.phase);
    });

    await t.test("one level plays to its end through armory.run", async () => {
      const script = ["tap 0.5 0.5", "expect phase == Merge", "drag @Case0 @OpenPlatform 20", "wait 1.5",
                      "click EquipPartButton", "wait 1", "click BattleButton", "expect phase == Game",
                      "wait 60", "expect phase == End", "expect ui.NextLevelButton.visible == true"].join("\n");
      await page.evaluate((s) => window.armory.run(s), script);
      const state = await dump(page);
      assert.equal(state.phase, "End");
      await page.screenshot({ path: path.join(shotDir, "end.png") });
      assert.deepEqual(problems, []);
    });
    await t.test("the publisher events are kept in storage and shown on the console", async () => {
      const kept = await page.evaluate(() => Module.FS.readFile("/save/sdk-events.jsonl", { encoding: "utf8" }));
      const events = kept.trim().split("\n").map((l) => JSON.parse(l));
      assert.deepEqual(events.slice(0, 2), [{ event: "initialize" }, { event: "level_started", level: 0 }]);
      assert.ok(lines.includes('sdk: {"event":"level_started","level":0}'), "echoed on the console");
    });

    await t.test("a damaged stored record is set aside and the game starts anew", async () => {
      await page.evaluate(() => {
        Module.FS.writeFile("/save/store.json", JSON.stringify({ PlayerSave: "{not a record" }));
        return new Promise((resolve, reject) => Module.FS.syncfs(false, (e) => (e ? reject(e) : resolve())));
      });
      await page.reload();
      await waitReady();
      const state = await dump(page);
      assert.equal(state.phase, "Menu");
      assert.equal(activeCases(state), 0);
      assert.equal(state.record.curentLevel, 0);
      await page.evaluate(() => window.armory.saved());
      const store = await page.evaluate(() => JSON.parse(Module.FS.readFile("/save/store.json", { encoding: "utf8" })));
      assert.equal(store["PlayerSave.damaged"], "{not a record");
      assert.deepEqual(problems, []);
    });
  } finally {
    await browser.close();
    server.child.kill();
    fs.rmSync(served, { recursive: true, force: true });
  }
});

// The web game's figures in headless Chromium at a phone's size (390x844 CSS pixels, two
// device pixels each, WebGL 2 in software by SwiftShader), served on loopback:
//   - load to title: from the start of a fresh load (no cache, no service worker) to the
//     first frame of the title screen, median of several loads;
//   - frames per second of the interactive loop on the title, in the armory and in a run;
//   - the download: every file the page fetches, gzipped as a server would send it.
//
//   node bench/WebBench.mjs [--web-dir DIR] [--loads N] [--seconds S]
//
// Prints one tab-separated row per figure (figure, value, target, verdict), as the other
// benchmarks do for bench/run-all; notes go to standard error.

import { spawn } from "node:child_process";
import { createRequire } from "node:module";
import fs from "node:fs";
import net from "node:net";
import path from "node:path";
import zlib from "node:zlib";
import { fileURLToPath } from "node:url";

const source = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const require = createRequire(path.join(source, "tests", "web", "package.json"));
const { chromium } = require("playwright-core");

function usage(message) {
  if (message) console.error(`WebBench: ${message}`);
  console.error("usage: node bench/WebBench.mjs [--web-dir DIR] [--loads N] [--seconds S]");
  process.exit(2);
}

const options = { webDir: path.join(source, "build-web"), loads: 5, seconds: 4 };
for (let i = 2; i < process.argv.length; ++i) {
  const arg = process.argv[i], value = process.argv[i + 1];
  if (arg === "--help" || arg === "-h") usage();
  if (value === undefined) usage(`${arg} needs a value`);
  if (arg === "--web-dir") options.webDir = path.resolve(value);
  else if (arg === "--loads") options.loads = Number(value);
  else if (arg === "--seconds") options.seconds = Number(value);
  else usage(`unknown option ${arg}`);
  ++i;
}
if (!(options.loads >= 1) || !(options.seconds > 0)) usage("--loads and --seconds must be positive");
if (!fs.existsSync(path.join(options.webDir, "index.html"))) usage(`no web build in ${options.webDir} (scripts/web)`);

const args = ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--no-first-run",
              "--disable-background-networking", "--disable-component-update", "--disable-sync"];
if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, hasTouch: true, isMobile: true,
                serviceWorkers: "block" };

function row(figure, value, target, verdict) {
  console.log([figure, value, target, verdict].join("\t"));
}
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

async function freePort() {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.once("error", reject);
    s.listen(0, "127.0.0.1", () => { const { port } = s.address(); s.close(() => resolve(port)); });
  });
}

async function main() {
  // The download, as gzip sends it.
  const files = fs.readdirSync(options.webDir).filter((f) => fs.statSync(path.join(options.webDir, f)).isFile());
  let raw = 0, gz = 0;
  const parts = [];
  for (const f of files) {
    const bytes = fs.readFileSync(path.join(options.webDir, f));
    const packed = zlib.gzipSync(bytes, { level: 9 }).length;
    raw += bytes.length;
    gz += packed;
    if (/^armory-run\.(js|wasm|data)$/.test(f)) parts.push(`${f.split(".").pop()} ${(packed / 1024).toFixed(0)} KiB`);
  }
  const mib = gz / (1024 * 1024);
  row("web download, gzipped", `${mib.toFixed(2)} MiB of ${(raw / (1024 * 1024)).toFixed(2)} MiB (${parts.join(", ")})`,
      "<= 4 MiB", mib <= 4 ? "met" : "MISSED");

  const port = await freePort();
  const server = spawn("python3", ["-m", "http.server", String(port), "--bind", "127.0.0.1", "--directory", options.webDir],
                       { stdio: "ignore" });
  const url = `http://127.0.0.1:${port}/`;
  for (let i = 0; i < 100; ++i) {
    try { if ((await fetch(url)).ok) break; } catch { /* not yet */ }
    await new Promise((r) => setTimeout(r, 100));
  }
  const browser = await chromium.launch({ executablePath: process.env.ARMORY_CHROMIUM || "/usr/bin/chromium",
                                          headless: true, args });
  try {
    const loads = [];
    for (let i = 0; i < options.loads; ++i) {
      const context = await browser.newContext(phone);
      const page = await context.newPage();
      await page.goto(url);
      await page.waitForFunction(() => window.armory && window.armory.ready, null, { timeout: 60000 });
      loads.push(await page.evaluate(() => window.armory.readyAt));
      await context.close();
    }
    const load = median(loads);
    console.error(`WebBench: loads to title (ms): ${loads.map((x) => x.toFixed(0)).join(" ")}`);
    row("web load to title (loopback)", `${load.toFixed(0)} ms (median of ${loads.length} fresh loads)`, "< 2000 ms",
        load < 2000 ? "met" : "MISSED");

    const context = await browser.newContext(phone);
    const page = await context.newPage();
    await page.goto(url);
    await page.waitForFunction(() => window.armory && window.armory.ready, null, { timeout: 60000 });
    const fps = async () => {
      const f0 = await page.evaluate(() => [window.armory.dump().frame, performance.now()]);
      await page.waitForTimeout(options.seconds * 1000);
      const f1 = await page.evaluate(() => [window.armory.dump().frame, performance.now()]);
      return (f1[0] - f0[0]) / ((f1[1] - f0[1]) / 1000);
    };
    const title = await fps();
    await page.touchscreen.tap(195, 422);
    await page.waitForFunction(() => window.armory.dump().phase === "Merge");
    const armory = await fps();
    // Into a run through the first-run steps, then the runner runs on its own.
    await page.evaluate(() => window.armory.run(["click BuyCaseButton", "drag @Case0 @OpenPlatform 20", "wait 1.5",
                                                 "click EquipPartButton", "wait 1", "click BattleButton",
                                                 "expect phase == Game"].join("\n")));
    const run = await fps();
    const worst = Math.min(title, armory, run);
    row("web frames/s, 390x844 x2, SwiftShader", `title ${title.toFixed(1)}, armory ${armory.toFixed(1)}, run ${run.toFixed(1)}`,
        ">= 30", worst >= 30 ? "met" : "MISSED");
  } finally {
    await browser.close();
    server.kill();
  }
}

main().catch((e) => {
  console.error(`WebBench: ${e.message}`);
  process.exit(1);
});

// The browser build, played in headless Chromium (the system's) through the DevTools protocol.
// Usage: node browser-test.mjs URL OUTDIR
// Checks, in order: the page loads and offers the tap; the tap starts the game; a run plays to its
// settlement (the scripted finger of "?autoplay=2"), whose JSON line arrives on the console; a served
// song downloads through fetch and plays too; a reload keeps the profile (the coins, from the store on
// IndexedDB); the song list is drawn (a screenshot, non-blank, filled top to bottom). Prints one line per
// check and the benchmark figures; exit code 0 when all passed.
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import puppeteer from "puppeteer-core";

const [url, outDir] = process.argv.slice(2);
if (!url || !outDir) {
  console.error("usage: node browser-test.mjs URL OUTDIR");
  process.exit(2);
}
fs.mkdirSync(outDir, { recursive: true });
const chromium = process.env.CHROMIUM || "/usr/bin/chromium";
const args = ["--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
  "--window-size=540,960", "--autoplay-policy=user-gesture-required"];
// Chromium refuses to run as root with its sandbox on; as any other user the sandbox stays.
if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");

let failures = 0;
function check(name, ok, detail = "") {
  console.log(`${ok ? "ok" : "FAIL"} ${name}${detail ? ": " + detail : ""}`);
  if (!ok) failures++;
}

// A PNG's pixels (8-bit RGBA or RGB, no interlace: what Chromium writes).
function decodePng(buf) {
  let pos = 8, width = 0, height = 0, colorType = 0;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos);
    const type = buf.toString("ascii", pos + 4, pos + 8);
    const data = buf.subarray(pos + 8, pos + 8 + len);
    if (type === "IHDR") { width = data.readUInt32BE(0); height = data.readUInt32BE(4); colorType = data[9]; }
    if (type === "IDAT") idat.push(data);
    pos += 12 + len;
  }
  const bpp = colorType === 6 ? 4 : 3;
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * bpp;
  const out = Buffer.alloc(width * height * bpp);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    for (let x = 0; x < stride; x++) {
      const v = raw[y * (stride + 1) + 1 + x];
      const a = x >= bpp ? out[y * stride + x - bpp] : 0;
      const b = y > 0 ? out[(y - 1) * stride + x] : 0;
      const c = x >= bpp && y > 0 ? out[(y - 1) * stride + x - bpp] : 0;
      let p = v;
      if (filter === 1) p = v + a;
      else if (filter === 2) p = v + b;
      else if (filter === 3) p = v + ((a + b) >> 1);
      else if (filter === 4) {
        const pa = Math.abs(b - c), pb = Math.abs(a - c), pc = Math.abs(a + b - 2 * c);
        p = v + (pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
      }
      out[y * stride + x] = p & 255;
    }
  }
  return { width, height, bpp, data: out };
}

// Distinct colours in a coarse grid, and how much of each band (top, middle, bottom) is not background.
function describe(png) {
  const colours = new Set();
  const bands = [0, 0, 0];
  const counts = [0, 0, 0];
  const bg = [png.data[0], png.data[1], png.data[2]];
  for (let y = 0; y < png.height; y += 8)
    for (let x = 0; x < png.width; x += 8) {
      const i = (y * png.width + x) * png.bpp;
      const r = png.data[i], g = png.data[i + 1], b = png.data[i + 2];
      colours.add((r >> 4) << 8 | (g >> 4) << 4 | (b >> 4));
      const band = Math.min(2, Math.floor(3 * y / png.height));
      counts[band]++;
      if (Math.abs(r - bg[0]) + Math.abs(g - bg[1]) + Math.abs(b - bg[2]) > 24) bands[band]++;
    }
  return { colours: colours.size, filled: bands.map((n, i) => n / counts[i]) };
}

const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args,
  defaultViewport: { width: 540, height: 960, hasTouch: true, isMobile: true, deviceScaleFactor: 1 } });
const logs = [];
let page;
function watch(p) {
  p.on("console", (m) => logs.push(m.text()));
  p.on("pageerror", (e) => logs.push("pageerror: " + e.message));
}
async function waitForLog(pattern, timeoutMs, from = 0) {
  const end = Date.now() + timeoutMs;
  while (Date.now() < end) {
    const hit = logs.slice(from).find((l) => pattern.test(l));
    if (hit) return hit;
    await new Promise((r) => setTimeout(r, 200));
  }
  return null;
}
async function tapToPlay() {
  await page.waitForSelector("#tap", { visible: true, timeout: 60000 });
  const loadedAt = await page.evaluate(() => performance.now());
  await page.tap("#tap");
  const started = await waitForLog(/tempotrail: started/, 30000);
  return { loadedAt, started };
}

// Frame times over 120 animation frames, median in ms.
async function frameMedian() {
  const t = await page.evaluate(() => new Promise((resolve) => {
    const seen = [];
    const step = (now) => { seen.push(now); if (seen.length < 121) requestAnimationFrame(step); else resolve(seen); };
    requestAnimationFrame(step);
  }));
  const gaps = t.slice(1).map((v, k) => v - t[k]).sort((a, b) => a - b);
  return gaps[gaps.length >> 1];
}

const served = [];
try {
  page = await browser.newPage();
  watch(page);
  page.on("response", (r) => { if (r.url().includes("/content/")) served.push(`${r.status()} ${r.url()}`); });
  // The scripted finger plays the built-in first song and then a served one, each to its settlement.
  await page.goto(url + "?autoplay=2", { waitUntil: "load", timeout: 60000 });
  const { loadedAt, started } = await tapToPlay();
  check("page loads and offers the tap", loadedAt > 0, `${Math.round(loadedAt)} ms`);
  check("the tap starts the game", !!started);
  await new Promise((r) => setTimeout(r, 15000));
  console.log(`bench: frame time in the first song, median ${(await frameMedian()).toFixed(1)} ms ` +
    "(Chromium's software WebGL, 540x960)");
  const first = await waitForLog(/^\{.*"stars"/, 240000);
  check("a run plays to its settlement (JSON line on the console)", !!first, first || "");
  const firstAt = logs.indexOf(first);
  const second = first ? await waitForLog(/^\{.*"stars"/, 300000, firstAt + 1) : null;
  const songs = served.filter((l) => /\.(mp3|txt|zip|bundle)|game-1|resources/.test(l));
  check("a served song downloads through fetch and plays to its settlement",
    !!second && JSON.parse(second).song_id !== JSON.parse(first).song_id && songs.length > 0,
    `${second || "no second settlement"}; ${songs.length} content responses`);
  const coins = [first, second].filter(Boolean).reduce((n, l) => n + JSON.parse(l).coins, 0);
  await page.screenshot({ path: path.join(outDir, "settlement.png") });
  // Let the last commit reach IndexedDB before the page goes.
  await new Promise((r) => setTimeout(r, 1500));

  // The profile survives a reload: the store is on IndexedDB. A returning player lands on the song list.
  const mark = logs.length;
  await page.goto(url, { waitUntil: "load", timeout: 60000 });
  await tapToPlay();
  const ready = await waitForLog(/^\{"coins".*"result":"interactive"/, 60000, mark);
  const kept = ready ? JSON.parse(ready).coins : -1;
  check("a reload keeps the profile (coins)", kept === coins && coins > 0, `${kept} after reload, ${coins} earned`);
  const times = await page.evaluate(() => ({ offered: window.ttOfferedAt, tapped: window.ttTappedAt,
    interactive: window.ttInteractiveAt }));
  if (times.interactive)
    console.log(`bench: page load to tap offered ${Math.round(times.offered)} ms, tap to interactive song list ` +
      `${Math.round(times.interactive - times.tapped)} ms`);
  await new Promise((r) => setTimeout(r, 3000));
  const shot = path.join(outDir, "song-list.png");
  await page.screenshot({ path: shot });
  const look = describe(decodePng(fs.readFileSync(shot)));
  check("the song list is drawn (non-blank, filled top to bottom)",
    look.colours >= 12 && look.filled.every((f) => f > 0.05),
    `${look.colours} colours, bands ${look.filled.map((f) => f.toFixed(2)).join("/")}`);

  // A second tab of the same profile does not start (it would overwrite the first one's store).
  const otherTab = await browser.newPage();
  await otherTab.goto(url, { waitUntil: "load", timeout: 60000 });
  await new Promise((r) => setTimeout(r, 1500));
  const refusal = await otherTab.evaluate(() => ({
    text: document.getElementById("status").textContent,
    tap: getComputedStyle(document.getElementById("tap")).display }));
  check("a second tab is refused", /another tab/.test(refusal.text) && refusal.tap === "none", refusal.text);
  await otherTab.close();

  // A new player's first screens answered by the finger: a fresh profile (its own browser context),
  // the consent question and the first song's tap to play touched where they are drawn, then drags.
  const fresh = await browser.createBrowserContext();
  page = await fresh.newPage();
  watch(page);
  await page.goto(url, { waitUntil: "load", timeout: 60000 });
  await tapToPlay();
  await new Promise((r) => setTimeout(r, 5000));
  const askedShot = path.join(outDir, "consent.png");
  await page.screenshot({ path: askedShot });
  await page.touchscreen.tap(270, 617); // "Don't allow"
  await new Promise((r) => setTimeout(r, 1500));
  await page.touchscreen.tap(270, 710); // "Tap to play"
  for (let k = 0; k < 8; k++) {
    await new Promise((r) => setTimeout(r, 400));
    await page.touchscreen.touchStart(270, 800);
    await page.touchscreen.touchMove(k % 2 ? 200 : 340, 800);
    await page.touchscreen.touchEnd();
  }
  const runShot = path.join(outDir, "touch-run.png");
  await page.screenshot({ path: runShot });
  const asked = decodePng(fs.readFileSync(askedShot)), run = decodePng(fs.readFileSync(runShot));
  let changed = 0, total = 0;
  // The consent window's middle: gone once answered by touch, the road running under it.
  for (let y = 320; y < 660; y += 4)
    for (let x = 60; x < 480; x += 4) {
      const i = (y * asked.width + x) * asked.bpp;
      total++;
      if (Math.abs(asked.data[i] - run.data[i]) + Math.abs(asked.data[i + 1] - run.data[i + 1]) +
          Math.abs(asked.data[i + 2] - run.data[i + 2]) > 60) changed++;
    }
  check("touches answer the consent, start the run and drag", changed / total > 0.3,
    `${Math.round(100 * changed / total)}% of the consent window's area changed`);
  await fresh.close();
} catch (e) {
  check("browser run", false, String(e && e.stack || e));
} finally {
  fs.writeFileSync(path.join(outDir, "console.log"), logs.join("\n") + "\n");
  fs.writeFileSync(path.join(outDir, "served.log"), served.join("\n") + "\n");
  await browser.close();
}
console.log(failures ? `${failures} check(s) failed` : "all checks passed");
process.exit(failures ? 1 : 0);

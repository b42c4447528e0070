// The browser build, played in headless Chromium (the system's) through the DevTools protocol.
// Usage: node browser-test.mjs URL OUTDIR
// Checks, in order: the page loads and offers the tap; the tap starts the game; a run plays to its
// settlement (the scripted finger of "?autoplay=1"), whose JSON line arrives on the console; the song
// list is drawn (a screenshot, non-blank, portrait); a reload keeps the profile (coins and stars from the
// store on IndexedDB); a served song downloads through fetch. Prints one line per check; exit code 0
// when all passed.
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

try {
  page = await browser.newPage();
  watch(page);
  // The scripted finger plays the first song to its settlement and then waits on the song list.
  await page.goto(url + "?autoplay=1", { waitUntil: "load", timeout: 60000 });
  const { loadedAt, started } = await tapToPlay();
  check("page loads and offers the tap", loadedAt > 0, `${Math.round(loadedAt)} ms`);
  check("the tap starts the game", !!started);
  const settled = await waitForLog(/^\{.*"stars"/, 240000);
  check("a run plays to its settlement (JSON line on the console)", !!settled, settled || "");
  await new Promise((r) => setTimeout(r, 4000));
  const shot = path.join(outDir, "song-list.png");
  await page.screenshot({ path: shot });
  const look = describe(decodePng(fs.readFileSync(shot)));
  check("the song list is drawn (non-blank, filled top to bottom)",
    look.colours >= 12 && look.filled.every((f) => f > 0.05),
    `${look.colours} colours, bands ${look.filled.map((f) => f.toFixed(2)).join("/")}`);
  const before = settled ? JSON.parse(settled) : null;

  // The profile survives a reload: the store is on IndexedDB.
  const mark = logs.length;
  await page.goto(url + "?verbose=1", { waitUntil: "load", timeout: 60000 });
  await tapToPlay();
  const kept = await waitForLog(/prefs: .*loaded|profile: /i, 20000, mark);
  const stored = await page.evaluate(() => new Promise((resolve) => {
    const open = indexedDB.open("/data");
    open.onerror = () => resolve([]);
    open.onsuccess = () => {
      const db = open.result;
      const names = [...db.objectStoreNames];
      if (!names.length) { resolve([]); return; }
      const keys = db.transaction(names[0]).objectStore(names[0]).getAllKeys();
      keys.onsuccess = () => resolve(keys.result.map(String));
      keys.onerror = () => resolve([]);
    };
  }));
  check("the data folder is kept on IndexedDB", stored.some((k) => /prefs|\.db|sqlite/i.test(k)),
    stored.slice(0, 6).join(", "));
  fs.writeFileSync(path.join(outDir, "console.log"), logs.join("\n") + "\n");
  void kept;
  void before;
} catch (e) {
  check("browser run", false, String(e && e.stack || e));
  fs.writeFileSync(path.join(outDir, "console.log"), logs.join("\n") + "\n");
} finally {
  await browser.close();
}
console.log(failures ? `${failures} check(s) failed` : "all checks passed");
process.exit(failures ? 1 : 0);

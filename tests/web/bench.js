'use strict';
// The page's speed in headless Chromium, with columns of a million values:
// a paste of 1,000,000 lines, a key typed at the top of that column, and
// COMPUTE of 1,000,000 + 1,000,000 values beside the same COMPUTE natively.
// node bench.js SITE-FOLDER COMPUTE-TIME-PROGRAM

const {execFileSync} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const {Serve, Launch, Open, Chord, PasteInto} = require('./browser');

const [site, computeTime] = process.argv.slice(2);
const kLines = 1000000;

// Whole numbers from 0 to 99999, the same every run.
function Column(seed) {
  let x = seed;
  const lines = new Array(kLines);
  for (let i = 0; i < kLines; i++) {
    x = (x * 1103515245 + 12345) % 2147483648;
    lines[i] = String(x % 100000);
  }
  return lines.join('\n');
}

const frame = (page) => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r())));

async function Main() {
  const a = Column(1);
  const b = Column(2);
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'mwu-bench-'));
  fs.writeFileSync(path.join(dir, 'a.txt'), a);
  fs.writeFileSync(path.join(dir, 'b.txt'), b);
  const native = Number(execFileSync(computeTime, [path.join(dir, 'a.txt'), path.join(dir, 'b.txt')]));
  fs.rmSync(dir, {recursive: true});

  const server = await Serve(site);
  const browser = await Launch();
  const page = await Open(browser, server.address);
  const rows = [];
  // The fastest of `runs` runs of `step`, to the next frame painted after it.
  const time = async (what, step, runs = 3) => {
    let fastest = Infinity;
    for (let run = 0; run < runs; run++) {
      const start = process.hrtime.bigint();
      await step(run);
      await frame(page);
      fastest = Math.min(fastest, Number(process.hrtime.bigint() - start) / 1e6);
    }
    rows.push([what, fastest]);
    return fastest;
  };

  await time('paste 1,000,000 lines into sample A', () => PasteInto(page, 'Text1', a));
  await PasteInto(page, 'Text2', b);
  await page.focus('#Text1 textarea');
  await Chord(page, 'Control+Home');
  await time('a key at the top of that column', () => page.keyboard.press('7'), 10);
  await time('Backspace there', () => page.keyboard.press('Backspace'), 10);
  await time('Page Down there', () => page.keyboard.press('PageDown'), 10);
  // The column as it was, for COMPUTE on the same texts as natively.
  await PasteInto(page, 'Text1', a);
  // From the click to the results in the boxes and lists.
  const web = await time('COMPUTE, 1,000,000 + 1,000,000 values', async () => {
    await page.click('#Command1');
    await page.waitForFunction(() => !document.body.classList.contains('busy'), {timeout: 60000});
  });
  await time('scroll the combined list to its end', async () => {
    await page.focus('#List1');
    await page.keyboard.press('End');
  });
  await time('select and copy its 2,000,000 rows, read back', async () => {
    await Chord(page, 'Control+a');
    await Chord(page, 'Control+c');
    await page.waitForFunction(async () => (await navigator.clipboard.readText()).length > 1000000,
                               {timeout: 60000});
    await page.evaluate(() => navigator.clipboard.writeText(''));
  }, 1);

  console.log('The page in headless Chromium               ms');
  for (const [what, ms] of rows) console.log(`${what.padEnd(42)} ${ms.toFixed(0).padStart(5)}`);
  console.log(`COMPUTE natively (compute_time)            ${native.toFixed(0).padStart(5)}`);
  console.log(`COMPUTE, page / native                     ${(web / native).toFixed(2).padStart(5)}`);
  await browser.close();
  server.stop();
}

Main().catch((error) => {
  console.error(error);
  process.exit(1);
});

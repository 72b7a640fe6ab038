'use strict';
// The page in headless Chromium, read as a screen reader reads it: what the
// Qt window shows for the same texts (window_dump), the sample boxes as
// editable text, the lists with their rows, the outcome announced, COMPUTE
// stopped by Escape, the menus, and the self-contained page from disk.
// node page_test.js WEB-BUILD WINDOW-DUMP

const {test, before, after} = require('node:test');
const assert = require('node:assert/strict');
const {execFileSync} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const {Serve, Launch, Open, Chord, PasteInto, Compute, Tree, Node, Under} = require('./browser');

const [webBuild, windowDump] = process.argv.slice(2);
const kSleepA = '0.7\n-1.6\n-0.2\n-1.2\n-0.1\n3.4\n3.7\n0.8\n0.0\n2.0';
const kSleepB = '1.9\n0.8\n1.1\n0.1\n-0.1\n4.4\n5.5\n1.6\n4.6\n3.4';
// Ties within and across the samples, a heading, NA and a blank line (read
// as 0), a unit and a decimal comma (read in part).
const kMixedA = 'Weight\n12\nNA\n\n12.5kg\n7\n3\n3\n1,5';
const kMixedB = '3\n7\n12\nx\n9\n3\n15';

let server;
let browser;
before(async () => {
  server = await Serve(path.join(webBuild, 'site'));
  browser = await Launch();
});
after(async () => {
  await browser.close();
  server.stop();
});

// What the Qt window shows for the texts `a` and `b`.
function QtWindow(a, b) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'mwu-web-'));
  fs.writeFileSync(path.join(dir, 'a.txt'), a);
  fs.writeFileSync(path.join(dir, 'b.txt'), b);
  const json = execFileSync(windowDump, [path.join(dir, 'a.txt'), path.join(dir, 'b.txt')],
                            {env: {...process.env, QT_QPA_PLATFORM: 'offscreen'},
                             stdio: ['ignore', 'pipe', 'ignore']});
  fs.rmSync(dir, {recursive: true});
  return JSON.parse(json);
}

// A page opened at `address` with `a` and `b` pasted into the sample boxes
// and COMPUTE clicked.
async function Computed(address, a = kSleepA, b = kSleepB) {
  const page = await Open(browser, address);
  await PasteInto(page, 'Text1', a);
  await PasteInto(page, 'Text2', b);
  await Compute(page);
  return page;
}

// Every row of the list called `name` as a screen reader hears it, read a
// page at a time from the top: its text and what is said of it.
async function ListRows(page, id, name) {
  await page.focus(`#${id}`);
  await page.keyboard.press('Home');
  const rows = new Map();
  // Chromium hands a row's place and the rows' count (aria-posinset,
  // aria-setsize) to the platform's accessibility, not to this tree: they
  // are read from the rows' attributes.
  const count = await page.$eval(`#${id}`, (l) => Number(l.querySelector('[role=option]')?.getAttribute('aria-setsize') || 0));
  for (let pages = 0; pages < 100; pages++) {
    const list = Node(await Tree(page), 'listbox', name);
    const places = await page.$$eval(`#${id} [role=option]`, (all) => all.map((o) => Number(o.getAttribute('aria-posinset'))));
    Under(list).filter((n) => n.role === 'option').forEach((option, k) => {
      rows.set(places[k], {text: option.name, note: option.description});
    });
    if (rows.size >= count || count <= 0) break;
    await page.keyboard.press('PageDown');
  }
  const ordered = [...rows.keys()].sort((x, y) => x - y).map((k) => rows.get(k));
  return {count, rows: ordered};
}

for (const [title, a, b] of [['the sleep data', kSleepA, kSleepB],
                             ['ties and lines not read as typed', kMixedA, kMixedB]]) {
  test(`${title}: every result box, list and tooltip as in the Qt window`, async () => {
    const qt = QtWindow(a, b);
    const page = await Computed(server.address, a, b);
    const names = Object.fromEntries(await page.evaluate(() => [...document.querySelectorAll(
      'input.result, textarea.verdict, .list')].map((e) => [e.id, e.getAttribute('aria-label') ||
                                                            e.querySelector('textarea')?.getAttribute('aria-label')])));
    const tree = await Tree(page);
    const titles = Object.fromEntries(await page.$$eval('input.result, textarea.verdict',
                                                        (all) => all.map((e) => [e.id, e.title])));
    // The tooltip as it stands; the description as Chromium reads it out,
    // its line breaks as blanks.
    const spoken = (text) => text.replace(/\s+/g, ' ').trim();
    for (const [id, shown] of Object.entries(qt.controls)) {
      const box = Node(tree, 'textbox', names[id]);
      assert.equal(box.value, shown.text, `${id}'s text`);
      assert.equal(titles[id], shown.tip, `${id}'s tooltip`);
      assert.equal(box.description, spoken(shown.tip), `${id}'s description`);
    }
    for (const [id, list] of Object.entries(qt.lists)) {
      assert.equal(await page.$eval(`#${id}`, (e) => e.title), list.tip, `${id}'s tooltip`);
      assert.equal(Node(tree, 'listbox', names[id]).description, spoken(list.tip), `${id}'s description`);
      const heard = await ListRows(page, id, names[id]);
      assert.equal(heard.count, list.rows.length, `${id}'s row count`);
      assert.deepEqual(heard.rows.map((r) => spoken(r.text)), list.rows.map(spoken), `${id}'s rows`);
      assert.deepEqual(heard.rows.map((r) => r.note), list.notes, `${id}'s notes`);
    }
    const said = await page.$eval('#announce', (e) => e.textContent);
    assert.match(said, /^U = \d/);
    // Every control where the Qt window has it, at the page's scale; Tab
    // visits them in the window's order.
    const places = await page.evaluate(() => {
      const form = document.getElementById('form').getBoundingClientRect();
      const scale = form.width / (12075 / 15);
      return Object.fromEntries([...document.querySelectorAll('#form > *')].map((e) => {
        const r = e.getBoundingClientRect();
        return [e.id, [r.left - form.left, r.top - form.top, r.width, r.height].map((v) => v / scale)];
      }));
    });
    for (const [id, place] of Object.entries(qt.places)) {
      place.forEach((v, k) => assert.ok(Math.abs(places[id][k] - v) <= 1, `${id}: ${places[id]} vs ${place}`));
    }
    await page.focus('#Text1 textarea');
    const visited = [];
    for (let i = 0; i < 15; i++) {
      visited.push(await page.evaluate(() => document.activeElement.closest('#form > *').id));
      await page.keyboard.press('Tab');
    }
    assert.deepEqual(visited, ['Text1', 'List1', 'Command1', 'Command2', 'Text2', 'Text3', 'Text4',
                               'List2', 'Text5', 'Text6', 'List3', 'Text7', 'Text8', 'Text9', 'Text10']);
    // Every row of a list, selected and copied, as lines.
    await page.focus('#List2');
    await Chord(page, 'Control+a');
    await Chord(page, 'Control+c');
    await page.waitForFunction(async () => (await navigator.clipboard.readText()).length > 0);
    const copied = await page.evaluate(() => navigator.clipboard.readText());
    assert.deepEqual(copied.split('\n').filter((l) => l !== ''), qt.lists.List2.rows);
    await page.evaluate(() => navigator.clipboard.writeText(''));
    await page.close();
  });
}

test('the sample boxes are editable text with their names and values, and the outcome is announced', async () => {
  const page = await Open(browser, server.address);
  await page.focus('#Text1 textarea');
  await page.keyboard.type('12');
  await page.keyboard.press('Enter');
  await page.keyboard.type('7');
  await page.focus('#Text2 textarea');
  await page.keyboard.type('3');
  let tree = await Tree(page);
  const a = Node(tree, 'textbox', 'Sample A values');
  assert.equal(a.value, '12\n7');
  assert.equal(a.properties.editable, 'plaintext');
  assert.equal(a.properties.multiline, 'true');
  assert.equal(Node(tree, 'textbox', 'Sample B values').value, '3');
  // Undo is the shared text's: one step takes back the typing of "7".
  await page.focus('#Text1 textarea');
  await Chord(page, 'Control+z');
  tree = await Tree(page);
  assert.equal(Node(tree, 'textbox', 'Sample A values').value, '12\n');
  // An input method's text, composed and then committed, is typed text too.
  const session = await page.target().createCDPSession();
  await session.send('Input.imeSetComposition', {text: '３', selectionStart: 1, selectionEnd: 1});
  await session.send('Input.insertText', {text: '３'});
  await session.detach();
  assert.equal(Node(await Tree(page), 'textbox', 'Sample A values').value, '12\n３');
  await page.keyboard.press('Backspace');
  await Compute(page);
  tree = await Tree(page);
  const live = tree.filter((n) => n.properties.live === 'polite' &&
                                 Under(n).some((t) => t.role === 'StaticText' && t.name.startsWith('U = ')));
  assert.ok(live.length > 0, 'the outcome in a live region');
  // "12" and an empty last line, which holds no value, against "3".
  for (const [id, name, rows] of [['List1', "Combined and Sorted 'A' and 'B' results", 2],
                                  ['List2', "Sample 'A' Ranks", 1], ['List3', "Sample 'B' Ranks", 1]]) {
    const options = Under(Node(tree, 'listbox', name)).filter((n) => n.role === 'option');
    assert.equal(options.length, rows, name);
    assert.equal(await page.$eval(`#${id} [role=option]`, (o) => o.getAttribute('aria-setsize')), String(rows));
  }
  await page.close();
});

// The line the caret of sample box `id` is on, as its text, and whether the
// caret is in view.
function CaretLine(page, id) {
  return page.evaluate((id) => {
    const area = document.querySelector(`#${id} textarea`);
    const box = document.getElementById(id).getBoundingClientRect();
    const line = area.value.slice(0, area.selectionStart).split('\n').length - 1;
    const y = area.getBoundingClientRect().top + line * parseFloat(area.style.lineHeight);
    return {text: area.value.split('\n')[line], inView: y >= box.top - 1 && y < box.bottom};
  }, id);
}

test('a column of 1,000,000 lines: keys move by lines and pages with the caret in view; Escape stops a long COMPUTE and the results before stay', async () => {
  const page = await Computed(server.address);
  await PasteInto(page, 'Text1', Array.from({length: 1000000}, (_, i) => String(i)).join('\n'));
  await Chord(page, 'Control+Home');
  for (let i = 0; i < 40; i++) await page.keyboard.press('ArrowDown');
  assert.deepEqual(await CaretLine(page, 'Text1'), {text: '40', inView: true});
  for (let i = 0; i < 30; i++) await page.keyboard.press('ArrowUp');
  assert.deepEqual(await CaretLine(page, 'Text1'), {text: '10', inView: true});
  await page.keyboard.press('PageDown');
  const page1 = Number((await CaretLine(page, 'Text1')).text);
  await page.keyboard.press('PageDown');
  assert.deepEqual(await CaretLine(page, 'Text1'), {text: String(2 * page1 - 10), inView: true});
  await Chord(page, 'Control+End');
  await page.keyboard.press('ArrowUp');
  assert.deepEqual(await CaretLine(page, 'Text1'), {text: '999998', inView: true});
  // Shift+click half a million lines below the cursor, then Shift+Down: the
  // selection runs from the cursor's line, far beyond the lines in the page.
  await Chord(page, 'Control+Home');
  await page.$eval('#Text1', (e) => { e.scrollTop = e.scrollHeight / 2; });
  await page.waitForFunction(() => Number(document.querySelector('#Text1 textarea').value.split('\n')[0]) > 400000);
  const [x, y] = await page.$eval('#Text1', (e) => [e.getBoundingClientRect().left + 60, e.getBoundingClientRect().top + 40]);
  await page.keyboard.down('Shift');
  await page.mouse.click(x, y);
  await page.keyboard.up('Shift');
  await Chord(page, 'Shift+ArrowDown');
  await Chord(page, 'Control+c');
  const selected = (await page.evaluate(() => navigator.clipboard.readText())).split('\n');
  assert.equal(selected[0], '0');
  assert.ok(selected.length > 400000, `${selected.length} lines selected`);
  assert.equal(selected[selected.length - 2], String(selected.length - 2));

  const column = Array.from({length: 1000000}, (_, i) => String((i * 7919) % 100003)).join('\n');
  await PasteInto(page, 'Text1', column);
  await PasteInto(page, 'Text2', column);
  await page.click('#Command1');
  await page.waitForFunction(() => document.getElementById('progress').textContent.startsWith('Computing'),
                             {timeout: 10000});
  await page.keyboard.press('Escape');
  const progress = await page.$eval('#progress', (e) => e.textContent);
  assert.equal(progress, 'COMPUTE with 2,000,000 values was stopped. ' +
                         'The results shown are those of the COMPUTE before.');
  assert.equal(await page.$eval('#Text9', (e) => e.value), ' 25.5');
  // The page stays in use, and the next COMPUTE runs to its end.
  await Compute(page);
  assert.equal(await page.$eval('#Text3', (e) => e.value), ' 1000000');
  await page.close();
});

test('where the worker runs out of memory, the verdict box says so and the page goes on', async () => {
  const page = await Computed(server.address);
  // As a typed array of the lists fails to be made in the worker.
  for (const worker of page.workers()) {
    await worker.evaluate(() => {
      calculator.compute = () => { throw new RangeError('Array buffer allocation failed'); };
    });
  }
  await Compute(page);
  const tree = await Tree(page);
  assert.equal(Node(tree, 'textbox', 'Significance').value,
               'Not enough memory to compute with 20 values. The sample boxes hold what they ' +
               'held before. A browser gives a page at most 4 GB; the desktop program can take more.');
  assert.equal(Node(tree, 'textbox', 'Mann-Whitney U').value, '');
  assert.equal(await page.$$eval('#List1 [role=option]', (all) => all.length), 0);
  // A new worker takes the next COMPUTE.
  await Compute(page);
  assert.equal(await page.$eval('#Text9', (e) => e.value), ' 25.5');
  await page.close();
});

test('menus open on Shift+F10 and run the shared commands', async () => {
  const page = await Open(browser, server.address);
  await page.focus('#Text9');
  await Chord(page, 'Shift+F10');
  let items = await page.$$eval('#menu [role=menuitem]', (all) => all.map((i) => [i.textContent, i.getAttribute('aria-disabled')]));
  assert.deepEqual(items.map((i) => i[0]), ['UndoCtrl+Z', 'CutCtrl+X', 'CopyCtrl+C', 'PasteCtrl+V',
    'DeleteDel', 'Select AllCtrl+A', 'Copy ResultsCtrl+Shift+C', 'Show PlotCtrl+Shift+P']);
  assert.equal(items[6][1], 'true', 'Copy Results waits for a COMPUTE');
  await page.keyboard.press('Escape');
  assert.equal(await page.$eval('#menu', (m) => m.hidden), true);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'Text9');

  await PasteInto(page, 'Text1', 'NA\n1\n2\n\n3');
  await Chord(page, 'Shift+F10');
  // The access key of Leave Out Lines That Are Not Numbers.
  items = await page.$$eval('#menu [role=menuitem]', (all) => all.map((i) => i.textContent));
  assert.ok(items.some((i) => i.startsWith('Leave Out Lines That Are Not Numbers')));
  await page.keyboard.press('l');
  const tree = await Tree(page);
  assert.equal(Node(tree, 'textbox', 'Sample A values').value, '1\n2\n3');

  await PasteInto(page, 'Text2', kSleepB);
  await Compute(page);
  await Chord(page, 'Control+Shift+c');
  const report = await page.evaluate(() => navigator.clipboard.readText());
  assert.match(report, /Mann-Whitney U/);
  await page.close();
});

test('the plot opens beside or over the form, says what it shows, copies, and closes; EXIT', async () => {
  const page = await Computed(server.address);
  await page.focus('#Text9');
  await Chord(page, 'Control+Shift+p');
  await page.waitForSelector('#plot-picture svg');
  const tree = await Tree(page);
  const dialog = Node(tree, 'dialog', 'Plot of samples A and B');
  const picture = Under(dialog).find((n) => n.role === 'image');
  assert.match(picture.name, /Sample A/);
  const box = await page.$eval('#plot', (p) => { const r = p.getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; });
  assert.ok(box[0] >= 0 && box[1] >= 0 && box[2] <= 1280 && box[3] <= 800, `inside the page: ${box}`);
  // Ctrl+C copies the drawing as SVG and as a picture.
  await Chord(page, 'Control+c');
  await page.waitForFunction(async () => (await navigator.clipboard.read()).some((i) => i.types.includes('image/png')));
  const types = await page.evaluate(async () => (await navigator.clipboard.read())[0].types);
  assert.deepEqual([...types].sort(), ['image/png', 'image/svg+xml']);
  await page.keyboard.press('Escape');
  assert.equal(await page.$eval('#plot', (p) => p.hidden), true);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'Text9');
  // EXIT: a tab the user opened stays open, and the page says how to leave.
  await page.click('#Command2');
  await page.waitForFunction(() => document.getElementById('progress').textContent !== '');
  assert.equal(await page.$eval('#progress', (e) => e.textContent),
               'The browser keeps this page open: close its tab or window to leave.');
  await page.close();
});

test('the self-contained page computes from disk', async () => {
  const page = await Computed(`file://${path.resolve(webBuild, 'mwu-calc.html')}`);
  assert.equal(await page.$eval('#Text9', (e) => e.value), ' 25.5');
  await page.close();
});

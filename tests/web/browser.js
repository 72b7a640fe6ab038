'use strict';
// Debian's Chromium, headless, driven by puppeteer-core; the page served
// from its folder on 127.0.0.1 by the project's own server; and what a
// screen reader reads of the page, from Chromium's accessibility tree.

const {spawn} = require('child_process');
const path = require('path');
const puppeteer = require('puppeteer-core');

const kChromium = process.env.CHROMIUM || '/usr/bin/chromium';

// Serves `site` on a free port; resolves to its address and a stop().
function Serve(site) {
  const server = spawn(process.execPath,
                       [path.join(__dirname, '../../scripts/serve-web'), site, '0'],
                       {stdio: ['ignore', 'pipe', 'inherit']});
  return new Promise((resolve, reject) => {
    server.stdout.on('data', (data) => {
      const found = /http:\/\/127\.0\.0\.1:\d+\//.exec(String(data));
      if (found) resolve({address: found[0], stop: () => server.kill()});
    });
    server.on('exit', (code) => reject(new Error(`serve-web ended (${code})`)));
  });
}

// Chromium as the machine allows it: as root without its sandbox, and with
// none of its own calls to the network.
function Launch(options = {}) {
  return puppeteer.launch({
    executablePath: kChromium,
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync',
           '--force-renderer-accessibility', ...(options.args || [])],
    ...options.launch,
  });
}

async function Open(browser, address, viewport = {width: 1280, height: 800}) {
  const page = await browser.newPage();
  page.on('pageerror', (e) => { throw new Error(`page error: ${e.message}`); });
  await page.setViewport(viewport);
  const origin = new URL(address).origin;
  if (origin.startsWith('http')) {
    await browser.defaultBrowserContext().overridePermissions(
      origin, ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
  }
  await page.goto(address);
  await page.waitForSelector('body[data-ready]', {timeout: 20000});
  return page;
}

// Presses a chord as a hand plays it: "Control+Shift+P" holds Control and
// Shift across P.
async function Chord(page, chord) {
  const keys = chord.split('+');
  const key = keys.pop();
  for (const modifier of keys) await page.keyboard.down(modifier);
  await page.keyboard.press(key);
  for (const modifier of keys.reverse()) await page.keyboard.up(modifier);
}

// Pastes `text` into sample box `id` as the clipboard would, replacing what
// it holds.
async function PasteInto(page, id, text) {
  await page.focus(`#${id} textarea`);
  await Chord(page, 'Control+a');
  await page.evaluate((id, text) => {
    const area = document.querySelector(`#${id} textarea`);
    const data = new DataTransfer();
    data.setData('text/plain', text);
    area.dispatchEvent(new ClipboardEvent('paste', {clipboardData: data, bubbles: true,
                                                    cancelable: true}));
  }, id, text);
}

// Clicks COMPUTE and waits until its outcome is announced.
async function Compute(page) {
  await page.evaluate(() => { document.getElementById('announce').textContent = ''; });
  await page.click('#Command1');
  await page.waitForFunction(
    () => /^(U = |Not enough memory)/.test(document.getElementById('announce').textContent),
    {timeout: 60000});
}

// The accessibility tree as a screen reader gets it: every node with its
// role, name, value, description and properties.
async function Tree(page) {
  const session = await page.target().createCDPSession();
  const {nodes} = await session.send('Accessibility.getFullAXTree');
  await session.detach();
  const value = (field) => (field && field.value !== undefined ? String(field.value) : '');
  const byId = new Map();
  const all = nodes.map((n) => {
    const node = {
      id: n.nodeId, role: value(n.role), name: value(n.name), value: value(n.value),
      description: value(n.description), ignored: n.ignored, childIds: n.childIds || [],
      properties: Object.fromEntries((n.properties || []).map((p) => [p.name, value(p.value)])),
    };
    byId.set(node.id, node);
    return node;
  });
  for (const node of all) node.children = node.childIds.map((id) => byId.get(id)).filter(Boolean);
  return all.filter((n) => !n.ignored);
}

// The one node of `role` called `name`.
function Node(tree, role, name) {
  const found = tree.filter((n) => n.role === role && n.name === name);
  if (found.length !== 1) throw new Error(`${found.length} nodes ${role} "${name}"`);
  return found[0];
}

// Every node under `node` (itself included).
function Under(node) {
  const all = [node];
  for (const child of node.children) all.push(...Under(child));
  return all;
}

module.exports = {Serve, Launch, Open, Chord, PasteInto, Compute, Tree, Node, Under};

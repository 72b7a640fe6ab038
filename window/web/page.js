'use strict';
// The window in a page: the controls where the shared form description
// puts them, scaled to the page; every text they show, every menu and every
// step comes from the module (the shared window code). COMPUTE runs in a
// worker, so that the page stays in use; Escape stops it.

/* global MwuCalc, SampleBoxView, ResultListView */

// The module's sources: beside the page, or inside it when the page is the
// one self-contained file.
async function LoadSources() {
  const inPage = (id) => document.getElementById(id);
  if (inPage('mwu-wasm')) {
    const text = atob(inPage('mwu-wasm').textContent.trim());
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
    return {wasm: bytes, module: inPage('mwu-module').textContent,
            worker: inPage('mwu-worker').textContent};
  }
  const [wasm, module, worker] = await Promise.all([
    fetch('mwu-calc.wasm').then((r) => r.arrayBuffer()),
    fetch('mwu-calc.js').then((r) => r.text()),
    fetch('worker.js').then((r) => r.text()),
  ]);
  return {wasm, module, worker};
}

// A worker with a Calculator, called as calls that return promises.
class Computer {
  constructor(wasm, source) {
    this.worker = new Worker(source);
    this.next = 1;
    this.waiting = new Map();
    this.ready = new Promise((resolve) => { this.started = resolve; });
    this.worker.onmessage = (e) => {
      const m = e.data;
      if (m.type === 'ready') { this.started(); return; }
      const w = this.waiting.get(m.id);
      this.waiting.delete(m.id);
      if (!w) return;
      if (m.error !== undefined) w.reject(new Error(m.error));
      else w.resolve(m.value);
    };
    this.worker.postMessage({type: 'init', wasm});
  }

  async call(method, args = [], transfer = []) {
    await this.ready;
    const id = this.next++;
    return new Promise((resolve, reject) => {
      this.waiting.set(id, {resolve, reject});
      this.worker.postMessage({type: 'call', id, method, args}, transfer);
    });
  }

  end() {
    this.worker.terminate();
    for (const w of this.waiting.values()) w.reject(new Error('ended'));
    this.waiting.clear();
  }
}

// The context menus: the module's entries, shown and run.
class Menu {
  constructor(element) {
    this.el = element;
    this.el.addEventListener('keydown', (e) => this.key(e));
    document.addEventListener('mousedown', (e) => {
      if (!this.el.hidden && !this.el.contains(e.target)) this.close();
    }, true);
  }

  show(entries, x, y, run) {
    this.returnTo = document.activeElement;
    this.run = run;
    this.items = [];
    const nodes = [];
    for (const entry of entries) {
      if (!entry) {
        const s = document.createElement('div');
        s.setAttribute('role', 'separator');
        nodes.push(s);
        continue;
      }
      const item = document.createElement('div');
      item.setAttribute('role', 'menuitem');
      item.tabIndex = -1;
      const amp = entry.label.indexOf('&');
      const label = entry.label.replace('&', '');
      const name = document.createElement('span');
      if (amp >= 0) {
        name.append(label.slice(0, amp));
        const u = document.createElement('u');
        u.textContent = label[amp];
        name.append(u, label.slice(amp + 1));
        item.dataset.key = label[amp].toLowerCase();
      } else {
        name.textContent = label;
      }
      const keys = document.createElement('span');
      keys.textContent = entry.shortcut;
      keys.setAttribute('aria-hidden', 'true');
      item.append(name, keys);
      if (entry.shortcut) item.setAttribute('aria-keyshortcuts', entry.shortcut.replace(/Del$/, 'Delete'));
      item.setAttribute('aria-disabled', String(!entry.enabled));
      item.addEventListener('click', () => this.choose(entry));
      item.entry = entry;
      this.items.push(item);
      nodes.push(item);
    }
    this.el.replaceChildren(...nodes);
    this.el.hidden = false;
    const r = this.el.getBoundingClientRect();
    this.el.style.left = `${Math.max(0, Math.min(x, innerWidth - r.width))}px`;
    this.el.style.top = `${Math.max(0, Math.min(y, innerHeight - r.height))}px`;
    const first = this.items.find((i) => i.entry.enabled) || this.items[0];
    if (first) first.focus();
  }

  choose(entry) {
    if (!entry.enabled) return;
    this.close();
    this.run(entry.command);
  }

  close() {
    if (this.el.hidden) return;
    this.el.hidden = true;
    if (this.returnTo) this.returnTo.focus({preventScroll: true});
  }

  key(e) {
    const at = this.items.indexOf(document.activeElement);
    const step = (d) => {
      for (let k = 1; k <= this.items.length; k++) {
        const i = (at + d * k + this.items.length * 2) % this.items.length;
        if (this.items[i]) { this.items[i].focus(); return; }
      }
    };
    e.stopPropagation();
    if (e.key === 'ArrowDown') { e.preventDefault(); step(1); }
    else if (e.key === 'ArrowUp') { e.preventDefault(); step(-1); }
    else if (e.key === 'Home') { e.preventDefault(); this.items[0].focus(); }
    else if (e.key === 'End') { e.preventDefault(); this.items[this.items.length - 1].focus(); }
    else if (e.key === 'Escape' || e.key === 'Tab') { e.preventDefault(); this.close(); }
    else if (e.key === 'Enter' || e.key === ' ') {
      e.preventDefault();
      if (at >= 0) this.choose(this.items[at].entry);
    } else if (e.key.length === 1) {
      const item = this.items.find((i) => i.dataset.key === e.key.toLowerCase());
      if (item) { e.preventDefault(); this.choose(item.entry); }
    }
  }
}

// Puts `text` (and, where given, `html`) on the clipboard; the texts may be
// promises, so that the write starts within the key press or click.
function ToClipboard(text, html) {
  const blob = (p, type) => Promise.resolve(p).then((t) => new Blob([t], {type}));
  const item = {'text/plain': blob(text, 'text/plain')};
  if (html) item['text/html'] = blob(html, 'text/html');
  return navigator.clipboard.write([new ClipboardItem(item)]).catch(() => {});
}

async function Main() {
  const sources = await LoadSources();
  const wasm = await WebAssembly.compile(sources.wasm);
  const m = await MwuCalc({
    instantiateWasm(imports, done) {
      WebAssembly.instantiate(wasm, imports).then((instance) => done(instance));
      return {};
    },
  });
  const workerSource = URL.createObjectURL(
    new Blob([sources.module, '\n', sources.worker], {type: 'text/javascript'}));
  const W = m.commands().window;
  const form = m.form();
  document.title = form.caption;
  const formEl = document.getElementById('form');
  formEl.style.background = form.background;
  formEl.style.setProperty('--misread', form.misread);
  formEl.setAttribute('role', 'group');
  formEl.setAttribute('aria-label', form.caption);
  const progress = document.getElementById('progress');
  const announcer = document.getElementById('announce');
  const menu = new Menu(document.getElementById('menu'));

  let results = new Computer(wasm, workerSource); // holds the shown results
  let running = null; // the COMPUTE that runs, with its own worker
  let hasResults = false;
  let shownNow = m.opening();

  const announce = (text) => {
    announcer.textContent = '';
    setTimeout(() => { announcer.textContent = text; }, 50);
  };
  const busy = (on) => document.body.classList.toggle('busy', on);

  // The controls, focusable ones first in the order Tab visits them.
  const byName = new Map(form.controls.map((c, i) => [c.name, i]));
  const order = [...form.focusOrder.map((n) => byName.get(n)),
                 ...form.controls.map((c, i) => i).filter((i) => !form.focusOrder.includes(form.controls[i].name))];
  const elements = [];
  const samples = {};
  const lists = [];
  for (const i of order) {
    const c = form.controls[i];
    let el;
    if (c.kind === 'label') {
      el = document.createElement('div');
      el.className = `label ${c.wrap ? 'wrap' : 'nowrap'}`;
      el.textContent = c.caption;
    } else if (c.kind === 'button') {
      el = document.createElement('button');
      el.className = 'command';
      el.textContent = c.caption;
    } else if (c.kind === 'sample') {
      el = document.createElement('div');
    } else if (c.kind === 'list') {
      el = document.createElement('div');
    } else if (c.kind === 'verdict') {
      el = document.createElement('textarea');
      el.className = 'verdict';
      el.setAttribute('aria-label', c.accessibleName);
    } else {
      el = document.createElement('input');
      el.type = 'text';
      el.className = 'result';
      el.setAttribute('aria-label', c.accessibleName);
    }
    el.id = c.name;
    elements[i] = el;
    formEl.append(el);
  }
  const index = (name) => byName.get(name);
  const sampleOf = {[index('Text1')]: 'A', [index('Text2')]: 'B'};
  form.controls.forEach((c, i) => {
    if (c.kind === 'sample') {
      const letter = sampleOf[i];
      samples[letter] = new SampleBoxView(m, elements[i], c.accessibleName, {
        ranOutOfMemory: (lines) => results.call('editFailed', [letter, lines]).then(show),
        busy,
        contextMenu: (entries, x, y, run) => menu.show(entries, x, y, run),
      });
      samples[letter].index = i;
    } else if (c.kind === 'list') {
      const number = lists.length;
      const view = new ResultListView(m, elements[i], c.accessibleName, {
        notes: (first, count) => results.call('rowNotes', [number, first, count]).catch(() => null),
        tip: (row, cut) => results.call('rowTip', [number, row, cut]).catch(() => ''),
        copy: (ranges) => {
          const clip = results.call('copyRows', [number, ranges]);
          ToClipboard(clip.then((c) => c.text), clip.then((c) => c.html));
        },
        contextMenu: (entries, x, y, run) => menu.show(entries, x, y, run),
      });
      view.index = i;
      lists.push(view);
    }
  });

  // Places and fonts at the page's scale: the form as large as the page
  // holds, never smaller than at 96 dots an inch.
  const fontOf = (c, s) => {
    const faces = c.faces.map((f) => (f.includes(' ') ? `"${f}"` : f)).join(', ');
    return `${c.bold ? 'bold ' : ''}${((c.points * 4) / 3) * s}px ${faces}`;
  };
  const layout = () => {
    const w = form.width / 15;
    const h = form.height / 15;
    const s = Math.max(1, Math.min((innerWidth - 20) / w, (innerHeight - 60) / h));
    formEl.style.width = `${w * s}px`;
    formEl.style.height = `${h * s}px`;
    form.controls.forEach((c, i) => {
      const el = elements[i];
      el.style.left = `${(c.left / 15) * s}px`;
      el.style.top = `${(c.top / 15) * s}px`;
      el.style.width = `${(c.width / 15) * s}px`;
      el.style.height = `${(c.height / 15) * s}px`;
      el.style.font = fontOf(c, s);
    });
    for (const box of Object.values(samples)) box.setFont(fontOf(form.controls[box.index], s));
    for (const list of lists) list.setFont(fontOf(form.controls[list.index], s));
    tips();
  };

  // Every control's tooltip, which is also its accessible description.
  const tips = () => {
    form.controls.forEach((c, i) => {
      const shown = shownNow[i];
      const el = elements[i];
      const target = c.kind === 'sample' ? samples[sampleOf[i]].area : el;
      const cut = el.scrollWidth > el.clientWidth + 1 || el.scrollHeight > el.clientHeight + 1;
      // A one-line box that cuts its text off says it whole; the verdict box
      // scrolls to all of its text.
      const boxCut = c.kind === 'result' && cut;
      const tip = m.toolTip(shown.text, shown.note, boxCut);
      if (tip) target.title = tip;
      else target.removeAttribute('title');
    });
  };

  const show = (shown) => {
    shownNow = shown.controls;
    form.controls.forEach((c, i) => {
      if (c.kind === 'result' || c.kind === 'verdict') elements[i].value = shown.controls[i].text;
    });
    if (shown.lists) shown.lists.forEach((rows, k) => lists[k].setRows(rows));
    hasResults = shown.hasResults;
    tips();
    if (shown.announcement) announce(shown.announcement);
    if (hasResults) { if (!plot.hidden) drawPlot(); } else closePlot();
  };

  // COMPUTE: in a worker of its own, while the results shown stay with
  // theirs until the new ones come. Two workers take turns: the one whose
  // results are no longer shown lets go of them and waits, ready, for the
  // next COMPUTE; a stopped COMPUTE's worker is ended and a new one waits.
  let spare = new Computer(wasm, workerSource);
  let ticker = null;
  const stopTicker = () => { clearInterval(ticker); ticker = null; busy(false); };
  // Where memory ran out outside the calculator, its worker says so as
  // where it ran out inside: the message, no results.
  const outOfMemory = (values) => results.call('computeFailed', [values]).then(show);
  const compute = async () => {
    if (running) return;
    const values = samples.A.box.valueCount() + samples.B.box.valueCount();
    const a = samples.A.box.utf8();
    const b = a === null ? null : samples.B.box.utf8();
    if (a === null || b === null) {
      outOfMemory(values);
      return;
    }
    const computer = spare;
    spare = null;
    const started = performance.now();
    running = {computer, values};
    busy(true);
    progress.textContent = '';
    // The line counts the seconds; a screen reader hears it once, when the
    // COMPUTE has run for a second.
    let told = false;
    ticker = setInterval(() => {
      const seconds = (performance.now() - started) / 1000;
      progress.textContent = m.computingText(values, seconds);
      if (seconds >= 1 && !told) {
        told = true;
        announce(progress.textContent);
      }
    }, 250);
    let shown;
    try {
      shown = await computer.call('compute', [a, b, values], [a.buffer, b.buffer]);
    } catch (error) {
      if (!running || running.computer !== computer) return; // stopped
      // The worker failed (its memory ran out where no C++ could catch it):
      // it is ended, and a new one waits.
      computer.end();
      spare = new Computer(wasm, workerSource);
      stopTicker();
      running = null;
      progress.textContent = '';
      outOfMemory(values);
      return;
    }
    stopTicker();
    running = null;
    progress.textContent = '';
    spare = results;
    results = computer;
    show(shown);
    spare.call('release').catch(() => {});
  };
  const stop = () => {
    if (!running) return false;
    running.computer.end();
    spare = new Computer(wasm, workerSource);
    stopTicker();
    const text = m.cancelledText(running.values, hasResults);
    running = null;
    progress.textContent = text;
    announce(text);
    return true;
  };

  const copyResults = () => {
    if (!hasResults) return;
    const clip = results.call('results');
    ToClipboard(clip.then((c) => c.text), clip.then((c) => c.html));
  };

  // The plot, drawn by the shared code as SVG at the size of its window.
  const plot = document.getElementById('plot');
  const picture = document.getElementById('plot-picture');
  document.getElementById('plot-title').textContent = form.plot.title;
  plot.setAttribute('aria-label', form.plot.title);
  plot.style.minWidth = `${form.plot.minimumWidth}px`;
  plot.style.minHeight = `${form.plot.minimumHeight}px`;
  let plotReturn = null;
  const drawPlot = async () => {
    const r = picture.getBoundingClientRect();
    const [svg, words] = await Promise.all([
      results.call('plotSvg', [Math.max(r.width, 10), Math.max(r.height, 10)]),
      results.call('plotDescription'),
    ]);
    picture.innerHTML = svg;
    picture.setAttribute('aria-label', words);
  };
  const showPlot = () => {
    if (!hasResults) return;
    if (plot.hidden) {
      plotReturn = document.activeElement;
      plot.hidden = false;
      const f = formEl.getBoundingClientRect();
      const [left, top, w, h] = m.plotPlace([f.left, f.top, f.width, f.height],
                                            [0, 0, innerWidth, innerHeight],
                                            form.plot.width, form.plot.height);
      plot.style.left = `${left}px`;
      plot.style.top = `${top}px`;
      plot.style.width = `${w}px`;
      plot.style.height = `${h}px`;
    }
    picture.focus();
    drawPlot();
  };
  const closePlot = () => {
    if (plot.hidden) return;
    plot.hidden = true;
    if (plotReturn) plotReturn.focus();
  };
  document.getElementById('plot-close').addEventListener('click', closePlot);
  new ResizeObserver(() => { if (!plot.hidden) drawPlot(); }).observe(picture);
  picture.addEventListener('keydown', (e) => {
    if ((e.ctrlKey || e.metaKey) && e.key.toLowerCase() === 'c' && !e.shiftKey) {
      e.preventDefault();
      const svg = picture.innerHTML;
      const png = new Promise((resolve) => {
        const image = new Image();
        image.onload = () => {
          const canvas = document.createElement('canvas');
          canvas.width = picture.clientWidth * devicePixelRatio;
          canvas.height = picture.clientHeight * devicePixelRatio;
          const g = canvas.getContext('2d');
          g.fillStyle = '#fff';
          g.fillRect(0, 0, canvas.width, canvas.height);
          g.drawImage(image, 0, 0, canvas.width, canvas.height);
          canvas.toBlob(resolve, 'image/png');
        };
        image.src = URL.createObjectURL(new Blob([svg], {type: 'image/svg+xml'}));
      });
      navigator.clipboard.write([new ClipboardItem({
        'image/png': png, 'image/svg+xml': new Blob([svg], {type: 'image/svg+xml'}),
      })]).catch(() => navigator.clipboard.write([new ClipboardItem({
        'image/png': png, 'text/plain': new Blob([svg], {type: 'text/plain'}),
      })])).catch(() => {});
    } else if (e.key === 'Escape') {
      e.preventDefault();
      closePlot();
    }
  });
  // The plot's window moves by its bar.
  document.getElementById('plot-bar').addEventListener('mousedown', (e) => {
    if (e.target.id === 'plot-close') return;
    const r = plot.getBoundingClientRect();
    const dx = e.clientX - r.left;
    const dy = e.clientY - r.top;
    const move = (ev) => {
      plot.style.left = `${Math.max(0, ev.clientX - dx)}px`;
      plot.style.top = `${Math.max(0, ev.clientY - dy)}px`;
    };
    const up = () => { removeEventListener('mousemove', move); removeEventListener('mouseup', up); };
    addEventListener('mousemove', move);
    addEventListener('mouseup', up);
  });

  // The result boxes: their own edits, the browser's, and the window's commands.
  const edited = new Set();
  form.controls.forEach((c, i) => {
    if (c.kind !== 'result' && c.kind !== 'verdict') return;
    const el = elements[i];
    el.addEventListener('input', () => { edited.add(i); tips(); });
    const openMenu = (x, y) => {
      const selected = el.selectionStart !== el.selectionEnd;
      const entries = m.resultBoxMenu(edited.has(i), selected, true, el.value.length > 0, hasResults);
      menu.show(entries, x, y, (command) => {
        el.focus();
        if (command === W.Undo) document.execCommand('undo');
        else if (command === W.Cut || command === W.Copy) {
          const text = el.value.slice(el.selectionStart, el.selectionEnd);
          ToClipboard(text);
          if (command === W.Cut) el.setRangeText('', el.selectionStart, el.selectionEnd, 'end');
        } else if (command === W.Paste) {
          navigator.clipboard.readText().then((t) => {
            el.setRangeText(t, el.selectionStart, el.selectionEnd, 'end');
          }).catch(() => {});
        } else if (command === W.Delete) el.setRangeText('', el.selectionStart, el.selectionEnd, 'end');
        else if (command === W.SelectAll) el.select();
        else if (command === W.CopyResults) copyResults();
        else if (command === W.ShowPlot) showPlot();
      });
    };
    el.addEventListener('contextmenu', (e) => {
      e.preventDefault();
      const r = el.getBoundingClientRect();
      openMenu(e.clientX || r.left + 8, e.clientY || r.bottom);
    });
  });

  elements[index('Command1')].addEventListener('click', compute);
  // EXIT: a page can close itself only where the browser lets it (a window
  // a script opened); otherwise it says how to leave.
  elements[index('Command2')].addEventListener('click', () => {
    if (running) stop();
    window.close();
    setTimeout(() => {
      progress.textContent = form.pageStaysOpen;
      announce(form.pageStaysOpen);
    }, 300);
  });

  document.addEventListener('keydown', (e) => {
    const ctrl = e.ctrlKey || e.metaKey;
    if (e.key === 'Escape' && !plot.contains(document.activeElement)) {
      if (stop()) e.preventDefault();
    } else if (ctrl && e.shiftKey && e.key.toLowerCase() === 'c') {
      e.preventDefault();
      copyResults();
    } else if (ctrl && e.shiftKey && e.key.toLowerCase() === 'p') {
      e.preventDefault();
      showPlot();
    } else if (e.key === 'F10' && e.shiftKey) {
      // Shift+F10 opens the focused control's menu, as the menu key does.
      const el = document.activeElement;
      if (el && el !== document.body) {
        e.preventDefault();
        el.dispatchEvent(new MouseEvent('contextmenu', {bubbles: true, cancelable: true}));
      }
    }
  });

  addEventListener('resize', layout);
  layout();
  samples.A.area.focus();
  document.body.dataset.ready = 'true';
}

Main();

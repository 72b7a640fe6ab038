'use strict';
// A result list of any length: a listbox that puts only the rows in view in
// the page, each with its place among all of them for screen readers. The
// rows come from the worker as one block of UTF-8 characters and the end of
// each; what is said of a row (a value not read as typed) is asked of the
// worker for the rows in view.

/* global TallScroll */

class ResultListView {
  // `hooks`: notes(first, count) and tip(row, cut) as promises, copy(ranges),
  // contextMenu(entries, x, y, run) and the module's listMenu.
  constructor(module, element, accessibleName, hooks) {
    this.m = module;
    this.hooks = hooks;
    this.el = element;
    element.classList.add('list');
    element.setAttribute('role', 'listbox');
    element.setAttribute('aria-label', accessibleName);
    element.setAttribute('aria-multiselectable', 'true');
    element.tabIndex = 0;
    this.spacer = document.createElement('div');
    this.spacer.className = 'spacer';
    this.rowsBox = document.createElement('div');
    element.append(this.spacer, this.rowsBox);
    this.scroll = new TallScroll(element, this.spacer);
    this.id = element.id;
    this.decoder = new TextDecoder();
    this.canvas = document.createElement('canvas').getContext('2d');
    this.setRows({count: 0, chars: new Uint8Array(0), ends: new Uint32Array(0)});
    this.listen();
  }

  setFont(font) {
    this.el.style.font = font;
    this.canvas.font = font;
    const size = parseFloat(getComputedStyle(this.el).fontSize);
    this.rowHeight = Math.ceil(size * 1.25);
    this.generation = (this.generation || 0) + 1;
    this.render();
  }

  setRows(list) {
    this.count = list.count;
    this.chars = list.chars;
    this.ends = list.ends;
    this.selected = []; // ranges [first, last]
    this.active = -1;
    this.anchorRow = -1;
    this.notes = new Map();
    this.el.scrollTop = 0;
    this.el.removeAttribute('aria-activedescendant');
    this.generation = (this.generation || 0) + 1;
    if (this.rowHeight) this.render();
  }

  row(i) {
    const start = i === 0 ? 0 : this.ends[i - 1];
    return this.decoder.decode(this.chars.subarray(start, this.ends[i]));
  }

  isSelected(i) { return this.selected.some(([a, b]) => i >= Math.min(a, b) && i <= Math.max(a, b)); }

  // The rows in view, each kept as the same element while it stays in view
  // (a screen reader follows the active row's element).
  render() {
    this.scroll.size(this.count, this.rowHeight);
    const first = Math.max(0, Math.floor(this.scroll.top()));
    const last = Math.min(this.count, first + this.scroll.visible() + 2);
    const width = this.el.clientWidth;
    const kept = new Map();
    for (const div of [...this.rowsBox.children]) {
      const i = Number(div.dataset.row);
      if (div.dataset.list === String(this.generation) && i >= first && i < last) kept.set(i, div);
      else div.remove();
    }
    let before = null;
    for (let i = last - 1; i >= first; i--) {
      let div = kept.get(i);
      if (!div) {
        div = this.makeRow(i, width);
        this.rowsBox.insertBefore(div, before);
      }
      before = div;
      div.style.top = `${this.scroll.y(i)}px`;
      const selected = this.isSelected(i);
      if (div.getAttribute('aria-selected') !== String(selected)) {
        div.setAttribute('aria-selected', String(selected));
      }
      div.classList.toggle('selected', selected);
      div.classList.toggle('active', i === this.active);
      const note = this.notes.get(i);
      if (note && div.getAttribute('aria-description') !== note) {
        div.classList.add('misread');
        div.setAttribute('aria-description', note);
        div.title = note;
      }
    }
    this.askNotes(first, last - first);
  }

  makeRow(i, width) {
    const div = document.createElement('div');
    div.className = 'row';
    div.id = `${this.id}-row-${i}`;
    div.dataset.row = String(i);
    div.dataset.list = String(this.generation);
    div.setAttribute('role', 'option');
    div.setAttribute('aria-setsize', String(this.count));
    div.setAttribute('aria-posinset', String(i + 1));
    div.style.height = `${this.rowHeight}px`;
    div.style.lineHeight = `${this.rowHeight}px`;
    const entry = this.row(i);
    // A row too wide for the list keeps its tag and rank in view: the middle
    // of its value is left out. A screen reader reads the row whole.
    const room = width - 8;
    const shown = this.canvas.measureText(entry).width <= room
      ? entry : this.m.elideRow(entry, (t) => this.canvas.measureText(t).width <= room);
    div.textContent = shown;
    if (shown !== entry) {
      div.dataset.cut = '1';
      div.setAttribute('aria-label', entry);
      div.title = entry;
    }
    return div;
  }

  // The notes of rows first to first + count, once per row.
  askNotes(first, count) {
    let missing = false;
    for (let i = first; i < first + count; i++) if (!this.notes.has(i)) missing = true;
    if (!missing || count <= 0) return;
    const generation = this.generation;
    this.hooks.notes(first, count).then((notes) => {
      if (generation !== this.generation || !notes) return;
      let any = false;
      notes.forEach((note, k) => {
        this.notes.set(first + k, note);
        if (note) any = true;
      });
      if (any) this.render();
    });
  }

  moveTo(row, extend, add) {
    if (this.count === 0) return;
    row = Math.max(0, Math.min(this.count - 1, row));
    if (extend && this.anchorRow >= 0) {
      this.selected = add ? [...this.selected.slice(0, -1), [this.anchorRow, row]]
                          : [[this.anchorRow, row]];
    } else if (add) {
      this.anchorRow = row;
      this.selected = this.isSelected(row)
        ? this.selected.filter(([a, b]) => !(row >= Math.min(a, b) && row <= Math.max(a, b)))
        : [...this.selected, [row, row]];
    } else {
      this.anchorRow = row;
      this.selected = [[row, row]];
    }
    this.active = row;
    this.scroll.reveal(row);
    this.render();
    this.el.setAttribute('aria-activedescendant', `${this.id}-row-${row}`);
  }

  selectAll() {
    if (this.count === 0) return;
    this.selected = [[0, this.count - 1]];
    if (this.active < 0) this.active = 0;
    this.render();
    this.el.setAttribute('aria-activedescendant', `${this.id}-row-${this.active}`);
  }

  copy() { if (this.selected.length) this.hooks.copy(this.selected.flat()); }

  listen() {
    this.el.addEventListener('scroll', () => this.render());
    this.el.addEventListener('keydown', (e) => {
      const ctrl = e.ctrlKey || e.metaKey;
      const page = this.scroll.visible();
      const at = this.active < 0 ? -1 : this.active;
      const moves = {
        ArrowDown: at + 1, ArrowUp: Math.max(0, at - 1), PageDown: at + page,
        PageUp: Math.max(0, at - page), Home: 0, End: this.count - 1,
      };
      if (e.key in moves) {
        e.preventDefault();
        this.moveTo(moves[e.key], e.shiftKey, false);
      } else if (ctrl && e.key.toLowerCase() === 'a' && !e.shiftKey) {
        e.preventDefault();
        this.selectAll();
      } else if (ctrl && e.key.toLowerCase() === 'c' && !e.shiftKey) {
        e.preventDefault();
        this.copy();
      } else if (e.key === ' ' && at >= 0) {
        e.preventDefault();
        this.moveTo(at, false, ctrl);
      }
    });
    this.el.addEventListener('focus', () => {
      if (this.active < 0 && this.count > 0) {
        this.active = 0;
        this.render();
      }
      if (this.active >= 0) this.el.setAttribute('aria-activedescendant', `${this.id}-row-${this.active}`);
    });
    this.el.addEventListener('mousedown', (e) => {
      const row = e.target.closest && e.target.closest('.row');
      if (!row || e.button !== 0) return;
      e.preventDefault();
      this.el.focus({preventScroll: true});
      this.moveTo(Number(row.getAttribute('aria-posinset')) - 1, e.shiftKey, e.ctrlKey || e.metaKey);
    });
    this.el.addEventListener('mouseover', (e) => {
      const row = e.target.closest && e.target.closest('.row');
      if (!row || !row.dataset.cut || row.dataset.tipAsked) return;
      row.dataset.tipAsked = '1';
      const i = Number(row.getAttribute('aria-posinset')) - 1;
      this.hooks.tip(i, true).then((tip) => { if (tip) row.title = tip; });
    });
    this.el.addEventListener('contextmenu', (e) => {
      e.preventDefault();
      this.el.focus({preventScroll: true});
      const r = this.el.getBoundingClientRect();
      const x = e.clientX || r.left + 8;
      const y = e.clientY || r.top + 8;
      const menu = this.m.listMenu(this.selected.length > 0, this.count > 0);
      const W = this.m.commands().window;
      this.hooks.contextMenu(menu, x, y, (command) => {
        if (command === W.Copy) this.copy();
        else if (command === W.SelectAll) this.selectAll();
        this.el.focus();
      });
    });
  }
}

window.ResultListView = ResultListView;

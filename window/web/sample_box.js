'use strict';
// A sample box for a column of any length. The text and every command on it
// belong to the shared SampleBox (the module's SampleControl); the page holds
// only the lines around what is in view, in a real <textarea>, which takes
// the keys, input methods and screen readers as any text box does. Edits
// made in it go to the shared text, and what the shared text becomes comes
// back to it as the smallest change, so that a screen reader hears what
// changed and no more.

/* global TallScroll */

// Lines kept in the page above and below those in view.
const kMargin = 150;

// Where two texts differ: the lengths of what they share at the start and,
// after that, at the end.
function Difference(old, now) {
  let head = 0;
  const most = Math.min(old.length, now.length);
  while (head < most && old.charCodeAt(head) === now.charCodeAt(head)) head++;
  let tail = 0;
  while (tail < most - head &&
         old.charCodeAt(old.length - 1 - tail) === now.charCodeAt(now.length - 1 - tail)) {
    tail++;
  }
  return {head, tail};
}

class SampleBoxView {
  // `scroller` is the box's place in the form; `hooks` has ranOutOfMemory
  // (lines), contextMenu(x, y) and busy(on).
  constructor(module, scroller, accessibleName, hooks) {
    this.C = module.commands().sample;
    this.hooks = hooks;
    this.scroller = scroller;
    scroller.classList.add('sample');
    this.spacer = document.createElement('div');
    this.spacer.className = 'spacer';
    this.area = document.createElement('textarea');
    this.area.setAttribute('aria-label', accessibleName);
    this.area.setAttribute('aria-multiline', 'true');
    this.area.spellcheck = false;
    this.area.autocomplete = 'off';
    this.area.wrap = 'off';
    this.area.setAttribute('autocapitalize', 'off');
    scroller.append(this.spacer, this.area);
    scroller.tabIndex = -1;
    this.scroll = new TallScroll(scroller, this.spacer);
    this.canvas = document.createElement('canvas').getContext('2d');
    this.first = 0; // the window's first line
    this.last = 0; // past its last line
    this.shownSelection = [0, 0];
    this.composing = false;
    this.edgeAnchor = null; // where the window's edge stands for the anchor
    this.dragging = false; // a mouse button held down in the textarea
    const view = this;
    this.box = new module.SampleBox({
      measure: (text) => view.canvas.measureText(text).width,
      ranOutOfMemory: (lines) => view.hooks.ranOutOfMemory(lines),
      busy: (on) => view.hooks.busy(on),
      copy: (text) => navigator.clipboard.writeText(text).catch(() => {}),
      pasteFromClipboard: () => {
        navigator.clipboard.readText().then((text) => view.pasteText(text)).catch(() => {});
      },
    });
    this.listen();
  }

  // The box's font, as the form gives it, at the page's scale.
  setFont(font) {
    this.scroller.style.font = font;
    this.canvas.font = font;
    const size = parseFloat(getComputedStyle(this.scroller).fontSize);
    this.lineHeight = Math.ceil(size * 1.2);
    this.area.style.lineHeight = `${this.lineHeight}px`;
    this.box.setFont(this.canvas.measureText(' ').width * 8);
    this.render(true);
  }

  // Brings the page up to date with the shared text: the window of lines
  // around `aroundLine` (or the view), the scroller's size, the selection.
  render(rewindow, aroundLine) {
    // A move the browser made in the textarea (a key, a click) is taken
    // first, before the window's text is replaced under it.
    if (document.activeElement === this.area && !this.composing) this.takeSelection();
    const box = this.box;
    const lines = box.lineCount();
    this.scroll.size(lines, this.lineHeight);
    const width = Math.ceil(box.widestLine()) + 12;
    this.spacer.style.width = `${width}px`;
    this.area.style.width = `${Math.max(width, this.scroller.clientWidth)}px`;
    const top = Math.floor(this.scroll.top());
    const centre = aroundLine !== undefined ? aroundLine : top;
    const inView = top >= this.first && top + this.scroll.visible() <= this.last;
    // While a mouse drags a selection in the textarea, its text stays (the
    // browser's selection would end with it); the window moves after.
    if (rewindow || this.last > lines || (!inView && !this.dragging)) {
      const first = Math.max(0, Math.min(centre, lines) - kMargin);
      const last = Math.min(lines, Math.max(0, centre) + this.scroll.visible() + kMargin);
      this.setWindow(first, last);
    } else {
      this.refresh();
    }
    this.place();
  }

  // The lines from `first` to before `last` in the textarea.
  setWindow(first, last) {
    this.first = first;
    this.last = last;
    const from = this.box.lineStart(first);
    const to = this.box.lineEnd(last - 1);
    this.windowStart = from;
    const text = this.box.slice(from, to);
    if (this.area.value !== text) this.area.value = text;
    this.showSelection();
  }

  // After an edit: the window's lines as the shared text holds them now,
  // changed in the textarea by the smallest replacement.
  refresh() {
    const box = this.box;
    const lines = box.lineCount();
    const last = Math.min(lines, Math.max(this.last + (lines - this.linesBefore || 0), this.first + 1));
    this.first = Math.min(this.first, lines - 1);
    this.last = last;
    const from = box.lineStart(this.first);
    const to = box.lineEnd(this.last - 1);
    this.windowStart = from;
    const text = box.slice(from, to);
    const old = this.area.value;
    if (old !== text) {
      const {head, tail} = Difference(old, text);
      this.area.setRangeText(text.slice(head, text.length - tail), head, old.length - tail);
    }
    this.showSelection();
  }

  place() {
    this.area.style.top = `${this.scroll.y(this.first)}px`;
    this.area.style.height = `${(this.last - this.first) * this.lineHeight}px`;
  }

  // The shared selection, as far as it lies in the window, in the textarea.
  showSelection() {
    const length = this.area.value.length;
    const clamp = (p) => Math.max(0, Math.min(length, p - this.windowStart));
    const anchor = clamp(this.box.anchor());
    const cursor = clamp(this.box.cursor());
    // Where the anchor lies beyond the window, the edge that stands for it.
    const outside = this.box.anchor() - this.windowStart;
    this.edgeAnchor = outside < 0 || outside > length ? anchor : null;
    const start = Math.min(anchor, cursor);
    const end = Math.max(anchor, cursor);
    this.shownSelection = [start, end];
    if (this.area.selectionStart !== start || this.area.selectionEnd !== end) {
      this.area.setSelectionRange(start, end, cursor < anchor ? 'backward' : 'forward');
    }
  }

  // The textarea's selection, moved by the user, into the shared text.
  takeSelection() {
    const a = this.area;
    if (a.selectionStart === this.shownSelection[0] && a.selectionEnd === this.shownSelection[1]) {
      return;
    }
    this.shownSelection = [a.selectionStart, a.selectionEnd];
    const start = this.windowStart + a.selectionStart;
    const end = this.windowStart + a.selectionEnd;
    // A selection extended (Shift with a key or a click) from an anchor
    // beyond the lines in the page keeps that anchor: the browser held it at
    // the window's edge.
    const nativeAnchor = a.selectionDirection === 'backward' ? a.selectionEnd : a.selectionStart;
    if (this.edgeAnchor !== null && start !== end && nativeAnchor === this.edgeAnchor) {
      this.box.select(this.box.anchor(), a.selectionDirection === 'backward' ? start : end);
      return;
    }
    if (a.selectionDirection === 'backward') this.box.select(end, start);
    else this.box.select(start, end);
  }

  // Runs `step` on the shared text, then shows what it made of the text,
  // with the cursor in view.
  edit(step) {
    this.takeSelection();
    this.linesBefore = this.box.lineCount();
    step();
    const cursorLine = this.box.lineOf(this.box.cursor());
    if (cursorLine < this.first || cursorLine >= this.last || this.box.lineCount() < this.last) {
      this.render(true, cursorLine);
    } else {
      this.render(false);
    }
    this.linesBefore = undefined;
    this.scrollToCursor();
  }

  run(command, extend) { this.edit(() => this.box.run(this.C[command], !!extend)); }

  pasteText(text) { this.edit(() => this.box.paste(text)); }

  scrollToCursor() {
    if (this.scroll.reveal(this.box.lineOf(this.box.cursor()))) this.render(false);
    // Sideways: the caret in view.
    const caret = this.area.selectionEnd;
    if (document.activeElement === this.area && caret >= 0) {
      const lineStart = this.area.value.lastIndexOf('\n', caret - 1) + 1;
      const x = this.canvas.measureText(this.area.value.slice(lineStart, caret)).width;
      const left = this.scroller.scrollLeft;
      const width = this.scroller.clientWidth;
      if (x < left) this.scroller.scrollLeft = Math.max(0, x - width / 4);
      else if (x > left + width - 10) this.scroller.scrollLeft = x - (3 * width) / 4;
    }
  }

  // A move of `lines` lines (a page), the column kept as far as the line has one.
  movePage(down, extend) {
    this.takeSelection();
    const box = this.box;
    const cursor = box.cursor();
    const line = box.lineOf(cursor);
    const column = cursor - box.lineStart(line);
    const pages = this.scroll.visible();
    const target = Math.max(0, Math.min(box.lineCount() - 1, line + (down ? pages : -pages)));
    const to = Math.min(box.lineStart(target) + column, box.lineEnd(target));
    box.select(extend ? box.anchor() : to, to);
    this.scroll.scrollTo(Math.max(0, Math.floor(this.scroll.top()) + (target - line)));
    this.render(true, target);
    this.scrollToCursor();
  }

  // The window reaches past the cursor's line by some lines before a key
  // moves it there natively.
  ensureRoomAround() {
    const line = this.box.lineOf(this.box.cursor());
    const lines = this.box.lineCount();
    if ((line - this.first < 3 && this.first > 0) || (this.last - line < 3 && this.last < lines)) {
      this.render(true, line);
    }
  }

  listen() {
    const a = this.area;
    const key = (e) => {
      const ctrl = e.ctrlKey || e.metaKey;
      const k = e.key;
      const lower = k.length === 1 ? k.toLowerCase() : k;
      const stop = () => { e.preventDefault(); e.stopPropagation(); };
      if (this.composing || e.isComposing) return;
      if (ctrl && !e.altKey && lower === 'a' && !e.shiftKey) { stop(); this.run('SelectAll'); return; }
      if (ctrl && !e.altKey && lower === 'z' && !e.shiftKey) { stop(); this.run('Undo'); return; }
      if (ctrl && !e.altKey && (lower === 'y' || (lower === 'z' && e.shiftKey))) {
        stop(); this.run('Redo'); return;
      }
      if (ctrl && e.shiftKey && lower === 'l') { stop(); this.run('LeaveOutNonNumbers'); return; }
      if (k === 'PageDown' || k === 'PageUp') { stop(); this.movePage(k === 'PageDown', e.shiftKey); return; }
      if (ctrl && (k === 'Home' || k === 'End')) {
        stop(); this.run(k === 'Home' ? 'DocumentStart' : 'DocumentEnd', e.shiftKey); return;
      }
      if (k === 'Backspace' || k === 'Delete') {
        stop();
        const word = ctrl;
        if (k === 'Backspace') this.run(word ? 'DeleteWordBackward' : 'Backspace');
        else this.run(word ? 'DeleteWordForward' : 'DeleteForward');
        return;
      }
      if (k === 'Enter' && !ctrl && !e.altKey) { stop(); this.edit(() => this.box.typeKey('\r')); return; }
      if (k === 'ArrowUp' || k === 'ArrowDown' || k === 'ArrowLeft' || k === 'ArrowRight' ||
          k === 'Home' || k === 'End') {
        this.takeSelection();
        this.ensureRoomAround();
      }
    };
    a.addEventListener('keydown', key);
    a.addEventListener('beforeinput', (e) => {
      if (e.isComposing || this.composing) return;
      if (e.inputType === 'insertText' && e.data) {
        e.preventDefault();
        this.edit(() => this.box.type(e.data));
      } else if (e.inputType === 'insertLineBreak' || e.inputType === 'insertParagraph') {
        e.preventDefault();
        this.edit(() => this.box.typeKey('\r'));
      } else if (e.inputType === 'historyUndo' || e.inputType === 'historyRedo') {
        e.preventDefault();
        this.run(e.inputType === 'historyUndo' ? 'Undo' : 'Redo');
      }
    });
    // What the browser changed itself (an input method's text, a drop, an
    // edit of its own menu) goes to the shared text as one replacement.
    a.addEventListener('compositionstart', () => { this.composing = true; this.takeSelection(); });
    a.addEventListener('compositionend', () => { this.composing = false; this.takeNativeEdit(); });
    a.addEventListener('input', (e) => { if (!e.isComposing && !this.composing) this.takeNativeEdit(); });
    a.addEventListener('copy', (e) => {
      this.takeSelection();
      e.preventDefault();
      e.clipboardData.setData('text/plain', this.box.selectedText());
    });
    a.addEventListener('cut', (e) => {
      this.takeSelection();
      e.preventDefault();
      e.clipboardData.setData('text/plain', this.box.selectedText());
      this.run('DeleteSelection');
    });
    a.addEventListener('paste', (e) => {
      e.preventDefault();
      this.pasteText(e.clipboardData.getData('text/plain'));
    });
    document.addEventListener('selectionchange', () => {
      if (document.activeElement === a && !this.composing) this.takeSelection();
    });
    a.addEventListener('mousedown', (e) => { this.dragging = e.button === 0; });
    document.addEventListener('mouseup', () => {
      if (!this.dragging) return;
      this.dragging = false;
      this.render(false);
    });
    a.addEventListener('focus', () => this.scroller.classList.add('focused'));
    a.addEventListener('blur', () => this.scroller.classList.remove('focused'));
    this.scroller.addEventListener('scroll', () => {
      this.render(false);
    });
    // A click below the last line puts the cursor at the end of the text.
    this.scroller.addEventListener('mousedown', (e) => {
      if (e.target !== this.scroller && e.target !== this.spacer) return;
      if (e.button !== 0) return;
      e.preventDefault();
      a.focus({preventScroll: true});
      const end = this.box.size();
      this.box.select(e.shiftKey ? this.box.anchor() : end, end);
      this.render(true, this.box.lineOf(end));
    });
    this.scroller.addEventListener('contextmenu', (e) => {
      e.preventDefault();
      a.focus({preventScroll: true});
      this.takeSelection();
      const at = e.clientX || e.clientY ? [e.clientX, e.clientY] : this.caretPoint();
      this.hooks.contextMenu(this.box.menu(), at[0], at[1], (command) => this.menuCommand(command));
    });
  }

  caretPoint() {
    const r = this.scroller.getBoundingClientRect();
    const line = this.box.lineOf(this.box.cursor());
    const y = r.top + (line - this.scroll.top() + 1) * this.lineHeight;
    return [r.left + 8, Math.min(r.bottom, Math.max(r.top, y))];
  }

  // A menu's command runs on the shared text, the clipboard's too (through
  // the host's copy and pasteFromClipboard).
  menuCommand(command) {
    this.area.focus();
    this.edit(() => this.box.run(command, false));
  }

  // The textarea changed by itself: the change, found as the part between
  // what is unchanged at both ends, replaces the same part of the shared text.
  takeNativeEdit() {
    const box = this.box;
    const old = box.slice(this.windowStart, box.lineEnd(this.last - 1));
    const now = this.area.value;
    if (old === now) return;
    const {head, tail} = Difference(old, now);
    const caret = this.area.selectionEnd;
    this.linesBefore = box.lineCount();
    box.replace(this.windowStart + head, this.windowStart + old.length - tail,
                now.slice(head, now.length - tail));
    box.select(this.windowStart + caret, this.windowStart + caret);
    this.render(false);
    this.linesBefore = undefined;
  }
}

window.SampleBoxView = SampleBoxView;

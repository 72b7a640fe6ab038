'use strict';
// A scroller of rows of one height, for more rows than a page can be made
// tall: up to kTallest pixels each row stands at its own place; beyond, a
// pixel of the scroller stands for more than a pixel of rows, and the rows
// in view are placed from where it stands. The sample boxes' lines and the
// lists' rows both scroll so.

const kTallest = 8000000;

class TallScroll {
  // `element` scrolls; `spacer`, inside it, is made as tall as the rows.
  constructor(element, spacer) {
    this.el = element;
    this.spacer = spacer;
    this.rows = 0;
    this.rowHeight = 1;
  }

  // The rows' count and height.
  size(rows, rowHeight) {
    this.rows = rows;
    this.rowHeight = rowHeight;
    this.spacer.style.height = `${Math.min(rows * rowHeight, kTallest)}px`;
  }

  // How many pixels of rows a pixel of the scroller stands for.
  ratio() {
    const full = this.rows * this.rowHeight;
    if (full <= kTallest) return 1;
    const view = this.el.clientHeight;
    return (full - view) / (kTallest - view);
  }

  // The row at the top of the view, with its fraction.
  top() { return (this.el.scrollTop * this.ratio()) / this.rowHeight; }

  // Whole rows in view, at least one.
  visible() { return Math.max(1, Math.floor(this.el.clientHeight / this.rowHeight)); }

  // Where `row` stands in the scroller's content.
  y(row) {
    if (this.ratio() === 1) return row * this.rowHeight;
    return this.el.scrollTop + (row - this.top()) * this.rowHeight;
  }

  // Scrolls `row` to the top of the view.
  scrollTo(row) { this.el.scrollTop = (row * this.rowHeight) / this.ratio(); }

  // Scrolls as little as brings `row` into view; whether it scrolled.
  reveal(row) {
    const top = this.top();
    const view = this.visible();
    if (row >= top && row < top + view) return false;
    this.scrollTo(row < top ? row : row - view + 1);
    return true;
  }
}

window.TallScroll = TallScroll;

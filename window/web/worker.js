'use strict';
// COMPUTE beside the page: the worker holds a Calculator and the lists'
// rows of its last COMPUTE, and answers the page's calls on them. The page
// stops a COMPUTE by ending the worker; the worker of the results before
// is another, and keeps them.

/* global MwuCalc */
let module = null;
let calculator = null;

// COMPUTE on two texts (UTF-8 bytes), copied into the module's memory in
// one step each.
function Compute(a, b, values) {
  const at = (bytes) => {
    const address = module._malloc(Math.max(bytes.length, 1));
    if (!address) throw new RangeError('out of memory');
    module.HEAPU8.set(bytes, address);
    return address;
  };
  const aAt = at(a);
  let bAt = 0;
  try {
    bAt = at(b);
    return calculator.compute(aAt, a.length, bAt, b.length, values);
  } finally {
    module._free(aAt);
    if (bAt) module._free(bAt);
  }
}

self.onmessage = (event) => {
  const message = event.data;
  if (message.type === 'init') {
    MwuCalc({
      instantiateWasm(imports, done) {
        WebAssembly.instantiate(message.wasm, imports).then((instance) => done(instance));
        return {};
      },
    }).then((loaded) => {
      module = loaded;
      calculator = new module.Calculator();
      // A small COMPUTE first, so that the browser compiles the engine's
      // busy code at its best before the user's COMPUTE runs.
      const lines = [];
      for (let i = 0; i < 10000; i++) lines.push(String((i * 7919) % 10007));
      const sample = new TextEncoder().encode(lines.join('\n'));
      Compute(sample, sample, 20000);
      calculator.release();
      self.postMessage({type: 'ready'});
    });
    return;
  }
  const {id, method, args} = message;
  try {
    const value = method === 'compute' ? Compute(...args) : calculator[method](...args);
    const transfer = [];
    if (value && value.lists) {
      for (const list of value.lists) transfer.push(list.chars.buffer, list.ends.buffer);
    }
    self.postMessage({type: 'reply', id, value}, transfer);
  } catch (error) {
    self.postMessage({type: 'reply', id, error: String(error)});
  }
};

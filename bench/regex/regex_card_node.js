// The reference side of regex_card_bench.cpp, doing the same job: the same
// GBK bytes decoded to UTF-16 by TextDecoder('gbk') (ICU's converter in a
// node built with full ICU), then node's RegExp.exec running the check
// command's pattern with the same flags (i, m, g) over the text, every match
// collected as the engine's Execute does, groups 1 and 2 of the first read.
// Both happen in every iteration, as our side converts and matches in every
// Create. Prints the median wall and CPU time per iteration in nanoseconds
// over several timed rounds that follow a warm-up. A new RegExp per
// iteration, as the check command makes a new one per check; V8 reuses the
// compiled code for the same source and flags.
'use strict';
const fs = require('fs');

const PATTERN = 'small">(.{3,6})</span><span>(.*?)</span>';
const bytes = fs.readFileSync(process.argv[2]);
try {
  new TextDecoder('gbk');
} catch (error) {
  // A node built with small ICU knows no GBK.
  console.error('regex_card_node: this node cannot decode GBK (' +
                error.message + '); it needs full ICU');
  process.exit(1);
}

let sink = 0;
function once() {
  const text = new TextDecoder('gbk').decode(bytes);
  const re = new RegExp(PATTERN, 'img');
  let first = null;
  let m;
  while ((m = re.exec(text)) !== null) {
    if (first === null) first = m;
    if (m[0].length === 0) re.lastIndex++;
  }
  if (first === null) throw new Error('the card was not found');
  if (first[1] !== '更新至' || first[2] !== '第36集') {
    throw new Error('the card read wrong: ' + first[1] + ' ' + first[2]);
  }
  sink += first[1].length + first[2].length;
}

// One timed round: wall and CPU time per iteration, in nanoseconds.
function round(iterations) {
  const cpu = process.cpuUsage();
  const start = process.hrtime.bigint();
  for (let i = 0; i < iterations; i++) once();
  const wall = Number(process.hrtime.bigint() - start) / iterations;
  const used = process.cpuUsage(cpu);
  return {wall, cpu: (used.user + used.system) * 1000 / iterations};
}

// Warm up until the JIT has settled, then time rounds of about half a second.
let perIteration = round(50).wall;
for (let i = 0; i < 5; i++) {
  perIteration = round(Math.max(10, Math.ceil(2e8 / perIteration))).wall;
}
const iterations = Math.max(10, Math.ceil(5e8 / perIteration));
const rounds = [];
for (let i = 0; i < 5; i++) rounds.push(round(iterations));
const median = (key) => rounds.map((r) => r[key]).sort((a, b) => a - b)[2];
if (sink < 0) console.log(sink);
// "<wall ns> <cpu ns>", medians over the rounds.
console.log(median('wall').toFixed(1) + ' ' + median('cpu').toFixed(1));

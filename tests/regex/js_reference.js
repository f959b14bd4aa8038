// Runs each case of a JSON file through JavaScript's RegExp and prints what it
// found, in the line format regex_js_diff_test.cpp prints for RegexObject:
//   case <n>
//   error                          (the pattern was rejected)
//   count <matches>
//   match <i> <firstIndex> <text>
//   group <i> <j> <text>            (a group that took no part gives "")
//   replace <result>
// Texts are escaped code unit by code unit: printable ASCII other than the
// backslash as itself, everything else as \uXXXX.
'use strict';
const fs = require('fs');

function escape(text) {
  let out = '';
  for (let i = 0; i < text.length; i++) {
    const unit = text.charCodeAt(i);
    if (unit >= 0x20 && unit <= 0x7e && unit !== 0x5c) {
      out += text[i];
    } else {
      out += '\\u' + unit.toString(16).padStart(4, '0');
    }
  }
  return out;
}

function run(c) {
  const flags = (c.caseSensitive ? '' : 'i') + (c.multiLine ? 'm' : '') +
                (c.global ? 'g' : '');
  let re;
  try {
    re = new RegExp(c.pattern, flags);
  } catch (e) {
    return ['error'];
  }
  const matches = [];
  if (c.global) {
    re.lastIndex = 0;
    let m;
    while ((m = re.exec(c.subject)) !== null) {
      matches.push(m);
      if (m[0].length === 0) re.lastIndex++;
    }
  } else {
    const m = re.exec(c.subject);
    if (m !== null) matches.push(m);
  }
  const lines = ['count ' + matches.length];
  matches.forEach((m, i) => {
    lines.push(`match ${i + 1} ${m.index} ${escape(m[0])}`);
    for (let j = 1; j < m.length; j++) {
      lines.push(`group ${i + 1} ${j} ${escape(m[j] === undefined ? '' : m[j])}`);
    }
  });
  const replaced = c.subject.replace(new RegExp(c.pattern, flags), c.replacement);
  lines.push('replace ' + escape(replaced));
  return lines;
}

const cases = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
const out = [];
cases.forEach((c, n) => {
  out.push('case ' + n);
  out.push(...run(c));
});
process.stdout.write(out.join('\n') + '\n');

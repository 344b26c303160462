// Checks the functions a program's web build lets catch exceptions
// (exception_catchers.json) against its code: every function of its
// objects with a catch clause for a type is in the list and marked
// noinline (STATS_CATCHES_EXCEPTIONS), so that it is still a function of
// its own, of that name, when the link sets up catching; and every name
// in the list is such a function. A catch left out would catch nothing in
// the web build, the exception would end the program instead.
//   node check_exception_catchers.js PROGRAM LLVM_DIS CATCHERS_JSON OBJECT...
'use strict';
const fs = require('fs');
const { execFileSync } = require('child_process');

const [program, llvmDis, catchersFile, ...objects] = process.argv.slice(2);
const listed = new Set(JSON.parse(fs.readFileSync(catchersFile, 'utf8')));
const catching = new Map(); // name -> object
const problems = [];
for (const object of objects) {
  const ir = execFileSync(llvmDis, [object, '-o', '-'], { encoding: 'utf8', maxBuffer: 1 << 28 });
  const noinline = new Set();
  for (const m of ir.matchAll(/^attributes #(\d+) = \{([^}]*)\}/gm)) if (/\bnoinline\b/.test(m[2])) noinline.add(m[1]);
  // Each function's body: from its "define" line to the closing brace.
  for (const m of ir.matchAll(/^define [^\n]*?@("?)([^\s("]+)\1\(([^\n]*)\{\n([\s\S]*?)^\}/gm)) {
    const [, , name, rest, body] = m;
    // A catch clause of a type; "catch ... null" is the catch-all that a
    // noexcept function's clean-up uses to terminate.
    if (!/^\s+catch (?!(i8\*|ptr) null\b)/m.test(body)) continue;
    catching.set(name, object);
    if (!listed.has(name)) {
      problems.push(`${object}: ${name} catches an exception but is not in exception_catchers.json`);
      continue;
    }
    const group = /\)\s[^{]*?#(\d+)/.exec(rest);
    if (!group || !noinline.has(group[1])) problems.push(`${object}: ${name} catches an exception but may be inlined (STATS_CATCHES_EXCEPTIONS)`);
  }
}
for (const name of listed) if (!catching.has(name)) problems.push(`${name} is in exception_catchers.json but catches nothing here`);
if (problems.length) {
  for (const problem of problems) console.error(`${program}: ${problem}`);
  process.exit(1);
}

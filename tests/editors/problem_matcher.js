// Checks the problem matcher of editors/ligrex-problem-matcher.json against
// lines of the compiler's output, the way a task runner applies it: each
// line is matched alone, and the numbered groups give the file, line,
// column, severity and message. Then checks that the tasks.json example of
// the guide carries the same matcher.
//   node problem_matcher.js MATCHER GUIDE
'use strict';

const fs = require('fs');
const assert = require('assert');

const [matcherPath, guidePath] = process.argv.slice(2);
const matcher = JSON.parse(fs.readFileSync(matcherPath, 'utf8'));

const { check, finish } = require('./checks');

// The problem found in a line, or null.
function match(line) {
  const pattern = matcher.pattern;
  const groups = new RegExp(pattern.regexp).exec(line);
  if (!groups) return null;
  return {
    file: groups[pattern.file],
    line: groups[pattern.line],
    column: groups[pattern.column],
    severity: groups[pattern.severity],
    message: groups[pattern.message],
  };
}

// Each case: a line, then the problem it makes as [file, line, column,
// severity, message], or null where it makes none.
const cases = [
  ['kerning.ot(l.12 c.5): error: Identifier expected instead of "5".',
   ['kerning.ot', '12', '5', 'error', 'Identifier expected instead of "5".']],
  ['kerning.ot(l.7 c.17): warning: Glyph "acutecomb" is attached as a mark, but no group gives it the mark class.',
   ['kerning.ot', '7', '17', 'warning', 'Glyph "acutecomb" is attached as a mark, but no group gives it the mark class.']],
  ['s.ot(l.1 c.1): error: Error: no input file name specified with "#input".',
   ['s.ot', '1', '1', 'error', 'Error: no input file name specified with "#input".']],
  ['/home/me/my fonts/Sans (draft).ot(l.3 c.2): error: Unused lookup "l (old)".',
   ['/home/me/my fonts/Sans (draft).ot', '3', '2', 'error', 'Unused lookup "l (old)".']],
  ['odd(l.1 c.2).ot(l.65538 c.2147483650): warning: Glyph "x(l.4 c.4): error: y" not found.',
   ['odd(l.1 c.2).ot', '65538', '2147483650', 'warning', 'Glyph "x(l.4 c.4): error: y" not found.']],
  ['Error: Font "missing.ttf", reading from file: Could not open file.', null],
  ['Warning: Font "in.ttf", reading from file: Tag aaaa not in alphabetical order.', null],
  ['kerning.ot: 1 errors, 0 warnings.', null],
  ['Too many errors.', null],
];

for (const [line, expected] of cases) {
  const problem = match(line);
  const found = problem && [problem.file, problem.line, problem.column, problem.severity, problem.message];
  check(JSON.stringify(found) === JSON.stringify(expected),
        `${JSON.stringify(line)} makes ${JSON.stringify(found)}, expected ${JSON.stringify(expected)}`);
}

// The example in the guide is a whole tasks.json between ```json fences.
const guide = fs.readFileSync(guidePath, 'utf8');
const examples = [...guide.matchAll(/^```json\n([\s\S]*?)^```$/gm)].map((block) => block[1]);
const tasks = examples.filter((text) => text.includes('"problemMatcher"'));
check(tasks.length === 1, `${tasks.length} tasks.json examples with a problemMatcher in the guide, expected 1`);
for (const text of tasks) {
  try {
    assert.deepStrictEqual(JSON.parse(text).tasks[0].problemMatcher, matcher);
    check(true);
  } catch (error) {
    check(false, `the problemMatcher of the guide's tasks.json differs from ${matcherPath}: ${error.message}`);
  }
}

finish();

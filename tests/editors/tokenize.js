// Tokenizes sources with the TextMate grammar and checks the innermost scope
// of chosen tokens: a table of snippets, then every example under examples/.
//   node tokenize.js GRAMMAR EXAMPLES_FOLDER
// Exits with 77 (skipped) when the packages of package.json are not installed,
// or fails with CI=true, as continuous integration runs it:
// "npm ci --prefix tests/editors" installs them.
'use strict';

const fs = require('fs');
const path = require('path');

const skipped = 77;
const modules = path.join(__dirname, 'node_modules');
if (!fs.existsSync(path.join(modules, 'vscode-textmate')) || !fs.existsSync(path.join(modules, 'vscode-oniguruma'))) {
  const required = process.env.CI === 'true';
  console.log(`${required ? 'FAILED (CI=true)' : 'skipped'}: vscode-textmate and vscode-oniguruma are not installed; ` +
              'run "npm ci --prefix tests/editors"');
  process.exit(required ? 1 : skipped);
}
const textmate = require('vscode-textmate');
const oniguruma = require('vscode-oniguruma');

const [grammarPath, examplesFolder] = process.argv.slice(2);

const keyword = 'keyword.other.ligrex';
const glyph = 'variable.other.glyph.ligrex';
const group = 'variable.other.group.ligrex';
const number = 'constant.numeric.integer.ligrex';
const lineComment = 'comment.line.double-slash.ligrex';
const blockComment = 'comment.block.ligrex';
const directive = 'keyword.control.directive.ligrex';
const otherDirective = 'keyword.control.directive.other.ligrex';
const directiveText = 'meta.preprocessor.ligrex';
const string = 'string.quoted.double.ligrex';
const featureTag = 'constant.other.tag.feature.ligrex';
const scriptTag = 'constant.other.tag.script.ligrex';
const languageTag = 'constant.other.tag.language.ligrex';
const lookupName = 'entity.name.function.lookup.ligrex';
const featureName = 'entity.name.type.feature.ligrex';
const arrow = 'keyword.operator.arrow.ligrex';

// Each case: a source, then [token text, its occurrence (1 for the first),
// innermost scope]. A token is matched only when the grammar gives it exactly
// that text.
const cases = [
  ['keywords and names of a lookup', 'lookup ligatures {\n  sub f i -> fi ;\n}', [
    ['lookup', 1, 'keyword.other.lookup.ligrex'], ['ligatures', 1, lookupName], ['sub', 1, keyword],
    ['f', 1, glyph], ['->', 1, arrow], ['fi', 1, glyph], [';', 1, 'punctuation.terminator.statement.ligrex']]],
  ['a word with a keyword after a period is a glyph name', 'sub a.sub mark.alt -> sub.x ;', [
    ['a.sub', 1, glyph], ['mark.alt', 1, glyph], ['sub.x', 1, glyph], ['sub', 1, keyword]]],
  ['glyph names of any shape', 'sub .notdef uni0041 _x -> A.sc ;', [
    ['.notdef', 1, glyph], ['uni0041', 1, glyph], ['_x', 1, glyph], ['A.sc', 1, glyph]]],
  ['quoted glyph names, also one left open', 'sub "ka-deva" "sub" -> "x#1 ;\nsub', [
    ['"', 1, 'punctuation.definition.glyph.begin.ligrex'], ['ka-deva', 1, 'variable.other.glyph.quoted.ligrex'],
    ['"', 2, 'punctuation.definition.glyph.end.ligrex'], ['sub', 2, 'variable.other.glyph.quoted.ligrex'],
    ['x#1 ;', 1, 'variable.other.glyph.quoted.ligrex'], ['sub', 3, keyword]]],
  ['feature definition: name and tag', 'feature smallcaps smcp {\n  lookup sc ;\n}', [
    ['feature', 1, 'keyword.other.feature.ligrex'], ['smallcaps', 1, featureName], ['smcp', 1, featureTag],
    ['sc', 1, lookupName]]],
  ['a feature in a script is a name', 'script latn {\n  feature liga ;\n  required feature ccmp ;\n}', [
    ['latn', 1, scriptTag], ['liga', 1, featureName], ['required', 1, keyword], ['ccmp', 1, featureName]]],
  ['language tags', 'script latn {\n  language TRK {\n    feature locl ;\n  }\n}', [
    ['language', 1, 'keyword.other.language.ligrex'], ['TRK', 1, languageTag], ['locl', 1, featureName]]],
  ['group definition with a class', 'group @marks [acutecomb gravecomb] mark ;', [
    ['group', 1, keyword], ['@', 1, 'punctuation.definition.group.ligrex'], ['marks', 1, group], ['acutecomb', 1, glyph], ['mark', 1, 'keyword.other.class.ligrex']]],
  ['group after a space and a group difference', 'pos @ round - [o] o -> ,,-20 ;', [
    [' round', 1, group], ['-', 1, 'keyword.operator.difference.ligrex'], ['o', 2, glyph]]],
  ['right to left, and glyphs of those names', 'right to left ;\nsub right -> left ;', [
    ['right to left', 1, keyword], ['right', 1, glyph], ['left', 1, glyph]]],
  ['lookup flags', 'lookup l {\n  ignore mark except @accents ;\n  ignore base ;\n  ignore mark outside @below ;', [
    ['ignore', 1, keyword], ['except', 1, keyword], ['accents', 1, group], ['base', 1, 'keyword.other.class.ligrex'],
    ['outside', 1, keyword], ['below', 1, group]]],
  ['signed numbers in positioning values', 'pos T o -> ,,-80 ;\npos A V -> 10,+5,- 60,0 ,,20 ;', [
    [',,', 0, null], ['-80', 1, number], ['10', 1, number], ['+5', 1, number], ['- 60', 1, number],
    ['20', 1, number], [',', 1, 'punctuation.separator.comma.ligrex']]],
  ['anchors', 'mark [acutecomb] <-500, 1100> ;\nbase A [acutecomb] <: 700, 1500> ;', [
    ['<', 1, 'punctuation.definition.anchor.begin.ligrex'], ['-500', 1, number], ['1100', 1, number],
    ['>', 1, 'punctuation.definition.anchor.end.ligrex'], [':', 1, 'keyword.operator.contour-point.ligrex'],
    ['700', 1, number], ['base', 1, 'keyword.other.class.ligrex'], ['A', 1, glyph]]],
  ['cursive attachment lines, and glyphs named after a word of them', 'entry [beh.medi] <: 0, 150> ;\nexit beh.medi <600, 150, 3> ;\nsub exit.alt entry.x -> x ;', [
    ['entry', 1, keyword], ['beh.medi', 1, glyph], [':', 1, 'keyword.operator.contour-point.ligrex'],
    ['exit', 1, keyword], ['3', 1, number], ['exit.alt', 1, glyph], ['entry.x', 1, glyph]]],
  ['reverse chaining rule, and a glyph named after its word', 'reverse (beh.init) [seen.medi] (reh.fina) -> seen.medi.alt ;\nsub reverse.alt -> x ;', [
    ['reverse', 1, keyword], ['(', 1, 'punctuation.section.parens.begin.ligrex'], ['beh.init', 1, glyph],
    ['seen.medi', 1, glyph], ['reverse.alt', 1, glyph]]],
  ['ligature carets: numbers and a contour point, and a glyph named after the word',
   'carets [fi carets.alt] 640 -20 <: 12> ;', [
    ['carets', 1, keyword], ['fi', 1, glyph], ['carets.alt', 1, glyph], ['640', 1, number], ['-20', 1, number],
    ['<', 1, 'punctuation.definition.anchor.begin.ligrex'], [':', 1, 'keyword.operator.contour-point.ligrex'],
    ['12', 1, number], ['>', 1, 'punctuation.definition.anchor.end.ligrex']]],
  ['context lookup', 'lookup fj {\n  context (f) i [l j] ;\n  sub 0 dotless ;\n}', [
    ['context', 1, keyword], ['(', 1, 'punctuation.section.parens.begin.ligrex'], ['f', 1, glyph],
    ['0', 1, number], ['dotless', 1, lookupName]]],
  ['directives', '#input "Regular.ttf"\n#output "Regular-layout.ttf"\n#table "GPOS"\n', [
    ['#', 1, 'punctuation.definition.directive.ligrex'], ['input', 1, directive],
    ['"Regular.ttf"', 1, string], ['output', 1, directive], ['"Regular-layout.ttf"', 1, string],
    ['table', 1, directive], ['"GPOS"', 1, string]]],
  ['a directive after a token and one of another name', '; #output "o.ttf"\n#pragma once\nsub', [
    ['output', 1, directive], ['"o.ttf"', 1, string], ['pragma', 1, otherDirective], [' once', 1, directiveText],
    ['sub', 1, keyword]]],
  ['a directive continued on the next line', '#input "a\\\n  b.ttf"\nsub', [
    ['  b.ttf"', 1, directiveText], ['sub', 1, keyword]]],
  ['comments', '// lookup x\nsub a /* b\nlookup */ c ;/*/ d', [
    [' lookup x', 1, lineComment], [' b', 1, blockComment], ['lookup *', 1, blockComment], ['c', 1, glyph],
    ['/', 2, 'punctuation.definition.comment.end.ligrex'], ['d', 1, glyph]]],
  ['a directive inside a comment is comment', '/* #input "x" */ // #output "y"', [
    [' #input "x" *', 1, blockComment], [' #output "y"', 1, lineComment]]],
];

function loadGrammar() {
  const wasm = fs.readFileSync(path.join(modules, 'vscode-oniguruma', 'release', 'onig.wasm')).buffer;
  const registry = new textmate.Registry({
    onigLib: oniguruma.loadWASM(wasm).then(() => ({
      createOnigScanner: (patterns) => new oniguruma.OnigScanner(patterns),
      createOnigString: (text) => new oniguruma.OnigString(text),
    })),
    loadGrammar: async () => textmate.parseRawGrammar(fs.readFileSync(grammarPath, 'utf8'), grammarPath),
  });
  return registry.loadGrammar('source.ligrex');
}

// Every token of a source: its text, line and scopes.
function tokenize(grammar, source) {
  const tokens = [];
  let state = textmate.INITIAL;
  source.split('\n').forEach((line, index) => {
    const result = grammar.tokenizeLine(line, state);
    for (const token of result.tokens)
      tokens.push({ text: line.slice(token.startIndex, token.endIndex), line: index + 1, scopes: token.scopes });
    state = result.ruleStack;
  });
  return tokens;
}

const { check, finish } = require('./checks');

function checkToken(tokens, where, [text, occurrence, scope]) {
  const found = tokens.filter((token) => token.text === text);
  if (scope === null) {
    check(found.length === 0, `${where}: "${text}" is no token of its own`);
    return;
  }
  const token = found[occurrence - 1];
  const innermost = token ? token.scopes[token.scopes.length - 1] : 'no such token';
  check(innermost === scope, `${where}: "${text}" (${occurrence}) has ${innermost}, expected ${scope}`);
}

// What an example must show, found by its text: the first token that is a
// keyword, a glyph name, a group, a tag, a number, a comment and a directive.
const exampleScopes = {
  keyword: (s) => s.startsWith('keyword.other.'),
  'glyph name': (s) => s === glyph,
  group: (s) => s === group,
  tag: (s) => s.startsWith('constant.other.tag.'),
  number: (s) => s === number,
  comment: (s) => s.startsWith('comment.'),
  directive: (s) => s === directive,
};

function checkExample(grammar, file) {
  const source = fs.readFileSync(file, 'utf8');
  const name = path.basename(file);
  const tokens = tokenize(grammar, source);
  // Nothing but white space is left without a scope of the language.
  for (const token of tokens)
    if (token.text.trim() !== '')
      check(token.scopes.length > 1, `${name} l.${token.line}: "${token.text}" has no scope beyond source.ligrex`);
  const innermost = tokens.map((token) => token.scopes[token.scopes.length - 1]);
  const found = Object.keys(exampleScopes).filter((kind) => innermost.some(exampleScopes[kind]));
  console.log(`${name}: ${tokens.length} tokens; found ${found.join(', ')}`);
  // Lines that begin with a directive or a comment are scoped so from their
  // first character; each word of a glyph list is a glyph or a group.
  source.split('\n').forEach((line, index) => {
    const first = tokens.find((token) => token.line === index + 1 && token.text.trim() !== '');
    if (!first) return;
    const scopes = first.scopes.join(' ');
    if (/^\s*#(input|output)\b/.test(line))
      check(scopes.includes(directiveText), `${name} l.${index + 1}: directive line has ${scopes}`);
    if (/^\s*\/\//.test(line))
      check(scopes.includes(lineComment), `${name} l.${index + 1}: comment line has ${scopes}`);
  });
  for (const token of tokens) {
    if (/^(lookup|feature|script|language|group|sub|pos|context|ignore|required|except|outside)$/.test(token.text) &&
        !token.scopes.some((s) => s.startsWith('comment.') || s === directiveText))
      check(token.scopes[token.scopes.length - 1].startsWith('keyword.other.'),
            `${name} l.${token.line}: "${token.text}" is no keyword`);
  }
  return found;
}

loadGrammar()
  .then((grammar) => {
    for (const [title, source, expectations] of cases) {
      const tokens = tokenize(grammar, source);
      for (const expectation of expectations) checkToken(tokens, title, expectation);
    }
    const examples = fs.readdirSync(examplesFolder).filter((f) => f.endsWith('.ot')).sort();
    check(examples.length > 0, `no example in ${examplesFolder}`);
    const shown = new Set();
    for (const example of examples) for (const kind of checkExample(grammar, path.join(examplesFolder, example))) shown.add(kind);
    // Together the examples show every kind of token.
    for (const kind of Object.keys(exampleScopes)) check(shown.has(kind), `no example shows a ${kind}`);
    finish();
  })
  .catch((error) => {
    console.log(error.stack || String(error));
    process.exit(1);
  });

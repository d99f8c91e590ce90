" Checks the Vim files of the layout language: *.ot files get the filetype
" ligrex, chosen tokens get their syntax groups, and the compiler's messages
" become quickfix entries at their places. The environment names
" the folders of the editor files and the examples:
"   LIGREX_EDITORS=editors LIGREX_EXAMPLES=examples \
"     vim -u NONE -i NONE -N -es -S tests/editors/check_vim.vim
" Prints one line per failure and a count, and exits with 1 after a failure.

execute 'set runtimepath^=' . fnameescape($LIGREX_EDITORS . '/vim')
filetype plugin on
syntax on
let g:examples = $LIGREX_EXAMPLES

let s:passed = 0
let s:failures = []

function s:Check(condition, message) abort
  if a:condition
    let s:passed += 1
  else
    call add(s:failures, 'FAILED: ' . a:message)
  endif
endfunction

" The syntax group at the first character of a text's occurrence (1 for the
" first) in the current buffer, or '' where nothing is highlighted.
function s:GroupAt(text, occurrence) abort
  call cursor(1, 1)
  let flags = 'cW'
  for i in range(a:occurrence)
    if search('\V' . escape(a:text, '\'), flags) == 0
      return 'no such text'
    endif
    let flags = 'W'
  endfor
  return synIDattr(synID(line('.'), col('.'), 1), 'name')
endfunction

" Each case: source lines, then [text, occurrence, syntax group].
let s:cases = [
      \ [['lookup ligatures {', '  sub f i -> fi ;', '}'],
      \  [['lookup', 1, 'ligrexKeyword'], ['ligatures', 1, 'ligrexLookupName'], ['sub', 1, 'ligrexKeyword'],
      \   ['f i', 1, ''], ['->', 1, 'ligrexOperator']]],
      \ [['sub "ka-deva" "sub" -> "x#1 ;', 'sub'],
      \  [['"ka-deva"', 1, 'ligrexQuotedGlyph'], ['sub', 2, 'ligrexQuotedGlyph'], ['"x#1 ;', 1, 'ligrexQuotedGlyph'],
      \   ['sub', 1, 'ligrexKeyword'], ['sub', 3, 'ligrexKeyword']]],
      \ [['sub a.sub mark.alt -> .notdef ;'],
      \  [['a.sub', 1, ''], ['mark.alt', 1, ''], ['.notdef', 1, ''], ['sub', 1, 'ligrexKeyword']]],
      \ [['feature smallcaps smcp {', '  lookup sc ;', '}', 'script latn {', '  feature smcp ;',
      \   '  language TRK { feature smcp ; }', '}'],
      \  [['feature', 1, 'ligrexKeyword'], ['smcp', 1, 'ligrexTag'], ['sc ', 1, 'ligrexLookupName'],
      \   ['latn', 1, 'ligrexTag'], ['smcp', 2, ''], ['TRK', 1, 'ligrexTag']]],
      \ [['right to left ;', 'sub right -> left ;'],
      \  [['right to left', 1, 'ligrexKeyword'], ['right', 2, ''], ['left', 2, '']]],
      \ [['group @marks [acutecomb gravecomb] mark ;', 'ignore mark except @ marks ;', 'ignore mark outside @marks ;'],
      \  [['group', 1, 'ligrexKeyword'], ['@marks', 1, 'ligrexGroup'], ['acutecomb', 1, ''],
      \   ['mark ;', 1, 'ligrexClass'], ['except', 1, 'ligrexKeyword'], ['@ marks', 1, 'ligrexGroup'],
      \   ['outside', 1, 'ligrexKeyword']]],
      \ [['pos T o -> ,,-80 ;', 'pos A V -> 10,+5,- 60,0 ,,20 ;'],
      \  [['-80', 1, 'ligrexNumber'], ['10', 1, 'ligrexNumber'], ['+5', 1, 'ligrexNumber'],
      \   ['- 60', 1, 'ligrexNumber'], ['20', 1, 'ligrexNumber']]],
      \ [['mark [acutecomb] <-500, 1100> ;', 'base A [acutecomb] <: 700, 1500> ;'],
      \  [['<-', 1, 'ligrexAnchorDelimiter'], ['-500', 1, 'ligrexNumber'], ['1100', 1, 'ligrexNumber'],
      \   ['<:', 1, 'ligrexAnchorDelimiter'], ['700', 1, 'ligrexNumber'], ['>', 2, 'ligrexAnchorDelimiter']]],
      \ [['entry [beh.medi] <: 0, 150> ;', 'exit beh.medi <600, 150, 3> ;', 'sub exit.alt entry.x -> x ;'],
      \  [['entry', 1, 'ligrexKeyword'], ['beh.medi', 1, ''], ['<:', 1, 'ligrexAnchorDelimiter'],
      \   ['exit', 1, 'ligrexKeyword'], ['3', 1, 'ligrexNumber'], ['exit.alt', 1, ''], ['entry.x', 1, '']]],
      \ [['reverse (beh.init) [seen.medi] (reh.fina) -> seen.medi.alt ;', 'sub reverse.alt -> x ;'],
      \  [['reverse', 1, 'ligrexKeyword'], ['beh.init', 1, ''], ['seen.medi', 1, ''], ['->', 1, 'ligrexOperator'],
      \   ['reverse.alt', 1, '']]],
      \ [['carets [fi carets.alt] 640 -20 <: 12> ;'],
      \  [['carets', 1, 'ligrexKeyword'], ['carets.alt', 1, ''], ['640', 1, 'ligrexNumber'], ['-20', 1, 'ligrexNumber'],
      \   ['<:', 1, 'ligrexAnchorDelimiter'], ['12', 1, 'ligrexNumber'], ['>', 1, 'ligrexAnchorDelimiter']]],
      \ [['lookup fj {', '  context (f) i [l j] ;', '  sub 0 dotless ;', '}'],
      \  [['context', 1, 'ligrexKeyword'], ['0', 1, 'ligrexNumber'], ['dotless', 1, 'ligrexLookupName']]],
      \ [['#input "Regular.ttf"', '; #output "o.ttf"', '#pragma once', '#input "a\  ', '  b.ttf"', 'sub', '#table "GPOS"'],
      \  [['#input', 1, 'ligrexDirectiveName'], ['"Regular.ttf"', 1, 'ligrexString'],
      \   ['#table', 1, 'ligrexDirectiveName'], ['"GPOS"', 1, 'ligrexString'],
      \   ['#output', 1, 'ligrexDirectiveName'], ['#pragma', 1, 'ligrexDirectiveName'], ['once', 1, 'ligrexDirective'],
      \   ['b.ttf', 1, 'ligrexDirective'], ['sub', 1, 'ligrexKeyword']]],
      \ [['// lookup x', 'sub a /* b', 'lookup */ c ;/*/ d', '/* #input "x" */'],
      \  [['lookup', 1, 'ligrexComment'], ['lookup', 2, 'ligrexComment'], ['c ;', 1, ''], ['/ d', 1, 'ligrexComment'],
      \   [' d', 1, ''], ['#input', 1, 'ligrexComment']]],
      \ ]

try
  enew
  setlocal buftype=nofile
  for [s:lines, s:expectations] in s:cases
    silent %delete _
    call setline(1, s:lines)
    setlocal filetype=ligrex
    syntax sync fromstart
    for [s:text, s:occurrence, s:group] in s:expectations
      let s:found = s:GroupAt(s:text, s:occurrence)
      call s:Check(s:found ==# s:group,
            \ printf('"%s" (%d) in %s is in "%s", expected "%s"', s:text, s:occurrence, string(s:lines), s:found, s:group))
    endfor
  endfor

  " Every example is detected by its name and highlights its directives and
  " its keywords.
  for s:example in sort(glob(g:examples . '/*.ot', 0, 1))
    execute 'edit ' . fnameescape(s:example)
    call s:Check(&filetype ==# 'ligrex', s:example . ' has filetype "' . &filetype . '"')
    call s:Check(s:GroupAt('#input', 1) ==# 'ligrexDirectiveName', s:example . ': #input is not a directive')
    call s:Check(s:GroupAt('lookup', 1) =~# '^ligrex\(Keyword\|Comment\)$', s:example . ': lookup is not a keyword')
  endfor
  call s:Check(!empty(glob(g:examples . '/*.ot', 0, 1)), 'no example in ' . g:examples)

  " Each case: a line of the compiler's output, then the entry it makes as
  " [file, line, column, type, text], or [] where it makes none. A file of
  " '' is an entry that names no place.
  let s:messages = [
        \ ['kerning.ot(l.12 c.5): error: Identifier expected instead of "5".',
        \  ['kerning.ot', 12, 5, 'e', 'Identifier expected instead of "5".']],
        \ ['kerning.ot(l.7 c.17): warning: Glyph "acutecomb" is attached as a mark, but no group gives it the mark class.',
        \  ['kerning.ot', 7, 17, 'w', 'Glyph "acutecomb" is attached as a mark, but no group gives it the mark class.']],
        \ ['s.ot(l.1 c.1): error: Error: no input file name specified with "#input".',
        \  ['s.ot', 1, 1, 'e', 'Error: no input file name specified with "#input".']],
        \ ['my fonts/Sans (draft).ot(l.3 c.2): error: Unused lookup "l (old)".',
        \  ['my fonts/Sans (draft).ot', 3, 2, 'e', 'Unused lookup "l (old)".']],
        \ ['odd(l.1 c.2).ot(l.65538 c.40): warning: Glyph "x(l.4 c.4): error: y" not found.',
        \  ['odd(l.1 c.2).ot', 65538, 40, 'w', 'Glyph "x(l.4 c.4): error: y" not found.']],
        \ ['Error: Font "missing.ttf", reading from file: Could not open file.',
        \  ['', 0, 0, 'E', 'Font "missing.ttf", reading from file: Could not open file.']],
        \ ['Warning: Font "in.ttf", reading from file: Tag aaaa not in alphabetical order.',
        \  ['', 0, 0, 'W', 'Font "in.ttf", reading from file: Tag aaaa not in alphabetical order.']],
        \ ['kerning.ot: 1 errors, 0 warnings.', []],
        \ ['Too many errors.', []],
        \ ['Exiting.', []],
        \ ]
  edit messages.ot
  call s:Check(get(b:, 'current_compiler', '') ==# 'ligrex', 'an *.ot buffer has no ligrex compiler')
  for [s:line, s:expected] in s:messages
    let s:found = []
    for s:item in getqflist({'lines': [s:line], 'efm': &l:errorformat}).items
      call add(s:found, [s:item.bufnr == 0 ? '' : bufname(s:item.bufnr), s:item.lnum, s:item.col, s:item.type,
            \ s:item.text])
      call s:Check(s:item.valid, string(s:line) . ' makes an entry that is not valid')
    endfor
    let s:expected = empty(s:expected) ? [] : [s:expected]
    call s:Check(s:found ==# s:expected,
          \ printf('%s makes %s, expected %s', string(s:line), string(s:found), string(s:expected)))
  endfor

  " ":make" runs Ligrex on the file, whatever its name, and lists what it
  " printed: a stand-in prints messages about the file it was given.
  let s:folder = tempname()
  call mkdir(s:folder)
  call writefile(['#!/bin/sh',
        \ 'echo "$1(l.3 c.2): error: Script, feature or lookup definition expected instead of \";\"."',
        \ 'echo "$1: 1 errors, 0 warnings."'], s:folder . '/Ligrex')
  call setfperm(s:folder . '/Ligrex', 'rwx------')
  let $PATH = s:folder . ':' . $PATH
  execute 'edit ' . fnameescape(s:folder . '/my (draft) source.ot')
  silent make!
  let s:found = map(getqflist(), {_, item -> [item.bufnr, item.lnum, item.col, item.type, item.text]})
  call s:Check(s:found ==# [[bufnr('%'), 3, 2, 'e', 'Script, feature or lookup definition expected instead of ";".']],
        \ ':make of "' . bufname('%') . '" lists ' . string(s:found))

  " Leaving the file type takes the compiler's settings back.
  execute b:undo_ftplugin
  call s:Check(&l:makeprg ==# &g:makeprg && &l:errorformat ==# &g:errorformat && !exists('b:current_compiler'),
        \ 'b:undo_ftplugin leaves makeprg "' . &l:makeprg . '" and the compiler')
  call delete(s:folder, 'rf')
catch
  call add(s:failures, 'FAILED: ' . v:exception . ' at ' . v:throwpoint)
endtry

call writefile(s:failures + [printf('%d passed, %d failed', s:passed, len(s:failures))], '/dev/stdout')
if empty(s:failures)
  qall!
endif
cquit!

" Vim compiler file
" Compiler: Ligrex, the layout source compiler
"
" ":make" compiles the current file. A message about the source becomes an
" error or a warning at its line and column; one about a font or a file,
" which names no place, an entry without one. Summary lines are left out.

if exists('current_compiler')
  finish
endif
let current_compiler = 'ligrex'

if exists(':CompilerSet') != 2
  command -nargs=* CompilerSet setlocal <args>
endif

let s:cpo_save = &cpo
set cpo&vim

CompilerSet makeprg=Ligrex\ %:S
" One pattern takes errors and warnings ("e" or "w" and the rest of the
" word), so that the file name ends at the first place that fits: a message
" that quotes a name with "(l.1 c.1): error: " in it stays whole.
CompilerSet errorformat=%f(l.%l\ c.%c):\ %t%[a-z]%#:\ %m,
      \%trror:\ %m,
      \%tarning:\ %m,
      \%-G%.%#

let &cpo = s:cpo_save
unlet s:cpo_save

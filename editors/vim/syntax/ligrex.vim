" Vim syntax file
" Language: Ligrex layout source (*.ot)

if exists('b:current_syntax')
  finish
endif
let s:cpo_save = &cpo
set cpo&vim

" Words are made of letters, digits, '_' and '.': "a.sub" is a glyph name.
syntax iskeyword @,48-57,_,.
syntax case match

syntax keyword ligrexKeyword lookup feature script language group required ignore except outside context sub pos entry exit reverse
syntax keyword ligrexKeyword carets
syntax keyword ligrexClass base ligature mark component
" The RightToLeft flag statement: the three words together only, as glyphs
" may be named right or left.
syntax match ligrexKeyword /\%([[:alnum:]_.]\)\@<!right\s\+to\s\+left\%([[:alnum:]_.]\)\@!/

" feature <name> <tag> defines a feature; script and language take a tag.
" The words before a name are looked behind for: the keyword there comes first.
syntax match ligrexTag /\%(\%([[:alnum:]_.]\)\@<!feature\s\+[[:alnum:]_.]\+\s\+\)\@<=[[:alnum:]_.]\{1,4}\%([[:alnum:]_.]\)\@!/
syntax match ligrexTag /\%(\%([[:alnum:]_.]\)\@<!\%(script\|language\)\s\+\)\@<=[[:alnum:]_.]\{1,4}\%([[:alnum:]_.]\)\@!/
syntax match ligrexLookupName /\%(\%([[:alnum:]_.]\)\@<!lookup\s\+\)\@<=[[:alnum:]_.]\+/
" In a context lookup, sub <index> <lookup> ; applies a lookup.
syntax match ligrexLookupName /\%(\%([[:alnum:]_.]\)\@<!\%(sub\|pos\)\s\+\d\+\s\+\)\@<=[[:alnum:]_.]\+\ze\s*;/

syntax match ligrexGroup /@\s*[[:alnum:]_.]\+/
" The sign is a token of its own and may stand apart from the digits.
syntax match ligrexNumber /\%([[:alnum:]_.]\)\@<!\%([-+]\s*\)\=\d\+\%([[:alnum:]_.]\)\@!/
syntax match ligrexOperator /->/
syntax region ligrexAnchor matchgroup=ligrexAnchorDelimiter start=/<\s*:\=/ end=/>/ contains=ligrexNumber,ligrexComment

" Any glyph name between double quotes, on one line; keywords and symbols
" inside are part of the name.
syntax match ligrexQuotedGlyph /"[^"]*"\=/

" A '#' wherever a token may begin starts a directive that runs to the end of
" the line; a backslash at the end of a line joins the next one.
syntax region ligrexDirective start=/#/ skip=/\\\s*$/ end=/$/ keepend contains=ligrexDirectiveName,ligrexString
syntax match ligrexDirectiveName /#[[:alnum:]_.]*/ contained
syntax match ligrexString /".*"/ contained

" The '*' of the opening "/*" may also close the comment: "/*/" is complete.
syntax region ligrexComment start=+/\*+ end=+\*\@1<=/+ contains=@Spell
syntax match ligrexComment +//.*$+ contains=@Spell

highlight default link ligrexKeyword Keyword
highlight default link ligrexClass Keyword
highlight default link ligrexTag Constant
highlight default link ligrexLookupName Function
highlight default link ligrexGroup Identifier
highlight default link ligrexNumber Number
highlight default link ligrexOperator Operator
highlight default link ligrexAnchorDelimiter Delimiter
highlight default link ligrexDirective PreProc
highlight default link ligrexDirectiveName PreProc
highlight default link ligrexString String
highlight default link ligrexComment Comment

let b:current_syntax = 'ligrex'
let &cpo = s:cpo_save
unlet s:cpo_save

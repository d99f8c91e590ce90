" Vim filetype plugin
" Language: Ligrex layout source (*.ot)

if exists('b:did_ftplugin')
  finish
endif
let b:did_ftplugin = 1

" ":make" runs Ligrex on the file and lists its messages.
compiler ligrex

let b:undo_ftplugin = 'setlocal makeprg< errorformat< | unlet! b:current_compiler'

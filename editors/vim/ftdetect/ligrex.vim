" Layout sources of the Ligrex compiler.
autocmd BufNewFile,BufRead *.ot setfiletype ligrex

;qelvane - watch file
; edited by hand

   counter   

a + b
?("%x",g_int)
;?(1)

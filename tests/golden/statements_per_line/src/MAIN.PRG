/*
 * Several statements on a line, and comments of the C kind.
 */
nTop = 1
nBottom = 2
IF nTop < nBottom
   nTop++ ; nBottom++
ENDIF ; nTop++
? nTop, nBottom
FOR i = 1 TO 2 ; nTop = nTop + i ; NEXT ; nBottom++
? nTop, nBottom
IF nTop > 0 ; ? "one line" ; ENDIF
nSum = 1 + ;  && the second line
       2 /* a comment */ + 3
? nSum ; ?? " next" && trailing
x = 10 /* spans
   two lines */ + 1
? x + ; /* why */
  1
RETURN

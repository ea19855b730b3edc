PROCEDURE Main
PRIVATE nDepth
nDepth = 0
DO LIB
DO Total WITH gnSum
? "sum", gnSum
DO Walk
RETURN

PROCEDURE Walk
PRIVATE cLevel
nDepth = nDepth + 1
cLevel = "level " + LTRIM(STR(nDepth))
IF nDepth < 3
   DO Walk
ENDIF
DO Show
RETURN

PROCEDURE Show
? cLevel
RETURN

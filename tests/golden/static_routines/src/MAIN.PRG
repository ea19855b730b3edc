* Static routines of one name in two modules
PRIVATE nBase
nBase = 10
? Scale(2)
DO Other
RETURN

STATIC FUNCTION Scale
PARAMETERS nX
RETURN nX * nBase

STATIC PROCEDURE Show
? "main's Show"
RETURN

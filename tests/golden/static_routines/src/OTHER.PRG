PROCEDURE Other
? Scale(3)
DO Show
RETURN

STATIC FUNC Scale( nY )
RETURN nY + nBase

STATIC PROC Show
? "other's Show", nBase
RETURN

PROCEDURE Pcalc
PARAMETERS nA, nB
? cTitle
RETURN

FUNCTION Ftotal
PARAMETERS nX
nX = nX + LEN(aData)
RETURN nX

PROCEDURE Psub && inherits cTitle
? cTitle
RETURN

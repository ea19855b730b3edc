STATIC nBase
* the base is set by the module's own lines
nBase = 100
? Plus(nBase)

FUNCTION Plus
PARAMETERS a
RETURN a + 1

* Macros that evaluate the text of a variable assigned a string constant
PROCEDURE Main
PRIVATE nAmt, nLimit, cCond, nPlain
nAmt = 5
nLimit = 3
nPlain = 7
cCond = "nAmt > nLimit .AND. UPPER(cWho) = 'ANN'"
DO Mid
STORE "nShown + 1" TO cNext
nShown = 1
nShown = &cNext
? "shown", nShown
RETURN

PROCEDURE Mid
PRIVATE cWho
cWho = "Ann"
DO Show
RETURN

PROCEDURE Setup
PUBLIC row, subs, filter, cPub, nPub, cKey, cScr
row = 1
subs = "s"
cPub = ""
nPub = 0
cKey = ""
cScr = ""
RETURN

FUNCTION Check
? "check", row, subs, filter, cPub, nPub, cKey, VALTYPE(cScr)
RETURN .T.

PROCEDURE Calc
PRIVATE nLevel
nLevel = 901
nDepth = 2
nOwn = 3
DO Help
? nOwn
RETURN

PROCEDURE Help
MEMVAR nLevel, nDepth
? "level", nLevel, nDepth
RETURN

* Macros that take a variable's text keep it a memory variable
PROCEDURE Main
PRIVATE cName, nMin, cMax, nPlain
DO Setup
cName = "World"
nMin = 1
cMax = "4"
nPlain = 2
DO Greet
cFile = "PEOPLE"
USE &cFile..DBF
cSfx = "1"
INDEX ON NAME TO IX&cSfx..NTX
v&cSfx = 5
? v1, INDEXKEY(0)
DELETE FOR AGE > nMin .AND. AGE < &cMax
COUNT FOR DELETED() TO nDel
? nDel
cCond = "AGE > 2"
SET FILTER TO &cCond
COUNT TO nAll
? nAll
SET COLOR TO &cColor
? "Colour &cColor", nOther
DO Banner WITH "Total"
RETURN

PROCEDURE Greet
? "Hello &cName", nPlain
RETURN

PROCEDURE Banner
PARAMETERS cText
? "&cText.: done", nPlain
RETURN

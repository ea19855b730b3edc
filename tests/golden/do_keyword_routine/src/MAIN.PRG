* Routines named after commands, called with DO
PRIVATE cTitle, nDone
cTitle = "sales"
nDone = 0
DO Report
DO Report WITH 2
DO WHILE nDone < 2
   DO Total
ENDDO
DO CASE
CASE nDone = 2
   DO Print
ENDCASE
RETURN

PROCEDURE Report
PARAMETERS nCopies
? cTitle, nCopies
RETURN

PROCEDURE Total
nDone = nDone + 1
? "total", nDone
RETURN

PROCEDURE Print
? "printed"
RETURN

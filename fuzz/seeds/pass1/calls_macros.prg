PROCEDURE Main
PRIVATE cProc, cVar, nI
cProc = "Work"
DO &cProc WITH 1, 2
DO Work WITH nI
cVar = "nI"
&cVar = 5
? &cVar.
FOR nI = 1 TO 10
   @ nI, 1 GET aList[nI]
NEXT
READ
x = Helper( 1, Other( 2 ) ) + UDF()
RETURN

PROCEDURE Work
PARAMETERS a, b
nI = nI + a
SET PROCEDURE TO mylib
SET KEY 28 TO ShowHelp
USE Customer INDEX CustName ALIAS Cust
SELECT Cust
REPLACE Name WITH "x"
RETURN

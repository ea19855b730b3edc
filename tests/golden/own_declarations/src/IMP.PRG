FUNCTION Center
PRIVATE string, width
PARAMETERS string, width
RETURN SPACE(INT((width - LEN(string)) / 2)) + string

PROCEDURE Sub
PRIVATE i
FOR i = 1 TO 2
   IF i = 2
      ? "sub", nCnt
   ENDIF
   nCnt = i * 10
NEXT
RETURN

PROCEDURE Reads
DO Sub
nCnt = 1
? "reads", nCnt
RETURN

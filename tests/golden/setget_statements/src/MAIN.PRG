PROCEDURE Main
PRIVATE cName, i
STORE 0 TO cName, nCount
STORE 1 TO aList[2]
nCount = nCount + 1
? aList[3], nCount
IF nCount = 2
   aList[1] = "x"
ENDIF
FOR nCount = 1 TO 3
   ? nCount
NEXT
SUM i TO nTot FOR i > 0
MENU TO nQty
@ 2, 4 SAY "Qty" GET nQty PICTURE "999" RANGE 1, 99
@ 3, 4 GET cCode VALID !EMPTY(cCode)
RETURN

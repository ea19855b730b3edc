PROCEDURE Lib
PUBLIC nCount, aList[5], cCode, nQty, nTot
nCount = 0
RETURN

PROCEDURE Pub
PUBLIC CustNo, aList[5]
CustNo = 1
aList[1] = 2
DO User
RETURN

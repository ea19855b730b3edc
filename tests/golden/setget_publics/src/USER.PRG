PROCEDURE User
? CustNo
? aList[2]
CustNo = 3

* Main module of the demo
PUBLIC gnCount, aTab[10]
STATIC sMod := 0
PRIVATE cName
nTotal = 0
cName = "x"
DO Calc WITH nTotal
@ 1, 2 SAY "Name" GET cName
READ
RETURN
PROCEDURE Calc
PARAMETERS nSum
LOCAL nI
FOR nI = 1 TO 10
   nSum = nSum + Cust->Amount
NEXT
x := ACHOICE(1, 2, 3, 4, aTab, .T., "Pick")
STORE 1.5 TO y, M->z
RETURN

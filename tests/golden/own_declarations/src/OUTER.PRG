PROCEDURE Outer
PRIVATE t, x, aTab[2]
x = "outer x"
aTab[1] = "outer aTab"
t = 0
DO Between
? "outer", x, t
DO Counts
RETURN

PROCEDURE Between
LOCAL x := "between x", aTab := {}
? x, LEN(aTab)
DO User
RETURN

PROCEDURE User
? "user", x, LEN(aTab)
x = x + "+"
RETURN

PROCEDURE Counts
LOCAL t
FOR t = 1 TO 3
   ?? t
NEXT
?
RETURN

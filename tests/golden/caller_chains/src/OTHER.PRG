* A public of another module, declared MEMVAR and hidden by a LOCAL.
PROCEDURE Memv
MEMVAR nP
?? nP, ""
RETURN

PROCEDURE Outer
PRIVATE nP
nP = 3
DO Mid
RETURN

PROCEDURE Mid
LOCAL nP
nP = 9
DO User
RETURN

PROCEDURE User
?? nP, ""
RETURN

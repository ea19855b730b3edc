* Outer and First own nHold and n; the routines they call come first.
DO Outer
DO First
RETURN

PROCEDURE Inner
nHold = nHold + 1
RETURN

PROCEDURE Outer
nHold = 1
DO Inner
? nHold
RETURN

PROCEDURE First
n = 1
DO Middle
? n
RETURN

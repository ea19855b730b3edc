* Routines reached by several callers, and routines the runtime calls.
PROCEDURE Main
PRIVATE nA, nB, aItems[2], cTag, cF
DO Pub
nA = 1
nB = 2
cTag = "<"
cF = "PickUdf"
aItems[1] = "one"
aItems[2] = "two"
DO Left1
DO Right1
DO Left2
DO Hid
KEYBOARD CHR(13)
?? ACHOICE(1, 1, 3, 20, aItems, .T., "PickUdf"), ""
KEYBOARD CHR(13)
?? ACHOICE(1, 1, 3, 20, aItems, .T., cF), ""
SET KEY 28 TO ShowTag
KEYBOARD CHR(28) + CHR(13)
WAIT ""
DO Outer
DO Memv
RETURN

PROCEDURE Left1
DO Show
RETURN

PROCEDURE Right1
DO Show
RETURN

PROCEDURE Show
?? nA, ""
RETURN

PROCEDURE Lone
DO Show
RETURN

PROCEDURE Left2
DO Show2
RETURN

PROCEDURE Hid
LOCAL nB
nB = 9
DO Show2
RETURN

PROCEDURE Show2
?? nB, ""
RETURN

FUNCTION PickUdf
PARAMETERS nMode, nCur, nRow
DO Note
RETURN 1

PROCEDURE Note
?? cTag
RETURN

PROCEDURE ShowTag
PARAMETERS cProc, nLine, cVar
?? cTag + ">"
RETURN

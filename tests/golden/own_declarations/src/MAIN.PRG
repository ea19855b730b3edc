PROCEDURE Main
PUBLIC cOld, nX
cOld = "public"
nX = 5
DO Hides
? cOld, nX
DO Outer
? Center("ab", 6) + "|"
DO Reads
DO Calc
RETURN

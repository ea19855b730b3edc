FUNCTION Loc
* first a comment
PRIVATE A, B[10]
? A
nNew = 2
@ 1, 1 GET A
READ
RETURN nNew
PROCEDURE Blank

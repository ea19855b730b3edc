PROCEDURE Main
PRIVATE i, x
x = "main"
DO Sub WITH 1, 2
FOR i = 1 TO 2
   DO Show
NEXT
DO Edit
? x
RETURN
PROCEDURE Sub
PARAMETERS a, b
DO Twice
? a, b
RETURN
PROCEDURE Show
? i, x
RETURN

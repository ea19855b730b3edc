* Calls of routines that received added parameters
PROCEDURE Main
PRIVATE cTitle, aData, cFile
DECLARE aData[nSize]
DO Pcalc WITH 1, 2
DO Pcalc WITH 1
DO Pcalc
CALL Pcalc
x = Ftotal(5) + Ftotal()
DO WHILE .T.
   DO Psub
ENDDO
DO Plain WITH 1, 2
USE &cFile
SET FILTER TO &cTitle
? &cTitle
COPY TO c&cFile.bak
RETURN

PROCEDURE Pother
DO Psub
RETURN

FUNCTION Fmain
PRIVATE cTitle
DO Pcalc WITH f(a, b), 3
RETURN Ftotal(1)

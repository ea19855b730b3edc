* The mended rules, run
PROCEDURE Main
PRIVATE cTitle
PUBLIC nDummy
cTitle = "T"
DO Setup
* a public named like a compiler function, and command words
row = row + 1
? "row", row, ROW() >= 0
? "subs", subs, SUBSTR("abcdef", 2, 3)
filter = "QTY > 1"
USE CUST
APPEND BLANK
REPLACE NAME WITH "a", QTY WITH 1
APPEND BLANK
REPLACE NAME WITH "b", QTY WITH 2
APPEND BLANK
REPLACE NAME WITH "c", QTY WITH 3
GO TOP
REPLACE NEXT 2 QTY WITH 7
GO BOTTOM
REPLACE REST NAME WITH "z"
REPLACE RECORD 1 NAME WITH "r1"
SET FILTER TO &filter
GO TOP
DO WHILE .NOT. EOF()
   ? NAME, QTY
   SKIP
ENDDO
SET FILTER TO
GO TOP
? "count", LASTREC(), NAME
USE
* input targets that are publics of another module
KEYBOARD "hello" + CHR(13)
ACCEPT "Name: " TO cPub
?
? "accepted", cPub
KEYBOARD "6*7" + CHR(13)
INPUT "Expr: " TO nPub
?
? "input", nPub
KEYBOARD "q"
WAIT "Key: " TO cKey
?
? "waited", cKey
SAVE SCREEN TO cScr
? "saved", VALTYPE(cScr), LEN(cScr) > 0
* an amended call with a trailing comment
DO Show WITH 1 // the first
DO Show WITH 2 && the second
Check()
RETURN

PROCEDURE Show
PARAMETERS n
? "show", n, cTitle
RETURN

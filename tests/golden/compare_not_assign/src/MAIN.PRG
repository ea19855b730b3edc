* The table is made here: DATABASEDIR holds none, so NAME is known as
* a field only when the program runs.
DBCREATE("PEOPLE", {{"NAME", "C", 10, 0}})
USE PEOPLE
APPEND BLANK
REPLACE NAME WITH "BOB"
DO SetPub
DO Show
USE
ERASE PEOPLE.dbf
RETURN

PROCEDURE Show
? NAME = "BOB"
lSame = NAME = "BOB"
? lSame
DO WHILE NAME = "BOB"
   ? "once"
   SKIP
ENDDO
GO TOP
LOCATE FOR NAME = "BOB"
? FOUND(), NAME
? nPub = 7
@ 10, 0 SAY nPub = 7
? nPub
RETURN

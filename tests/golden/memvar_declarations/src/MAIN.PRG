* Memory variables that stay memory variables get a MEMVAR declaration.
PROCEDURE Main
PRIVATE cTag, name, age, aList[2], cWord
cTag = "tag"
name = "memvar"
age = 7
aList[1] = "one"
aList[2] = "two"
USE src/PEOPLE.DBF
KEYBOARD CHR(13)
?? ACHOICE(1, 1, 3, 20, aList, .T., "PickUdf")
? cTag, name, age
USE
cAns = "abc"
KEYBOARD CHR(13)
@ 5, 1 GET cAns
READ
? cAns
DO Walk WITH 1
cWord = "hello"
DO Say
RETURN

FUNCTION PickUdf
PARAMETERS nMode, nCur, nRow
? cTag, name, age
RETURN 1

PROCEDURE Say
? "&cWord world", cWord
RETURN

PROCEDURE Walk
PARAMETERS n
cLevel = "level " + LTRIM(STR(n))
IF n < 3
   DO Walk WITH n + 1
ENDIF
? n, cLevel
RETURN

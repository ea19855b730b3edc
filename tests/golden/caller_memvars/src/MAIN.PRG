* Callers that hold no variable of the name of an added parameter.
PUBLIC gcA, gnB
gcA = "pub"
gnB = 1
cC = "main"
DO R1
DO Show
DO Other
DO Via
? "MAIN", gcA, gnB
DO Kept
RETURN

PROCEDURE R1
PRIVATE gcA, gnB, cC
gcA = "priv"
gnB = 10
cC = "r1"
DO Show
DO Count
DO Via
? "R1", gcA, gnB
RETURN

PROCEDURE Show
? "Show", gcA
gcA = gcA + "!"
RETURN

PROCEDURE Via
DO Tell
RETURN

PROCEDURE Tell
? "Tell", cC
RETURN

PROCEDURE Lone
DO Tell
RETURN

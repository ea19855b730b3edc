PROCEDURE Other
DO Count
RETURN

PROCEDURE Count
gnB = gnB + 1
? "Count", gnB
RETURN

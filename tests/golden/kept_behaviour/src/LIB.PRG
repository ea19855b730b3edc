PROCEDURE Lib
PUBLIC gnCount, gnI, total, prn
gnCount = 1
gnI = 0
total = 0
prn = "unused"
? "lib", TYPE("gnCount"), TYPE("prn")
RETURN

PROCEDURE Incr
PARAMETERS n
n = n + 1
RETURN

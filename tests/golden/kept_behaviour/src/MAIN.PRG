PROCEDURE Main
PRIVATE nA
DO Lib
nA = 5
? "type", TYPE("nB"), TYPE("nA"), TYPE("gnCount")
DO Probe
DO Incr WITH gnCount
? "with", gnCount
FOR gnI = 1 TO 3
NEXT
? "for", gnI
FOR gnI = 1 TO 9
   IF gnI = 2
      EXIT
   ENDIF
NEXT gnI
? "exit", gnI
total = 5
MENU TO total
? "menu", total
SET PRINTER TO prn
SET PRINTER TO
? "printer", FILE("prn.prn")
FERASE("prn.prn")
RETURN

PROCEDURE Probe
IF TYPE("nA + 1") == "Z"
   ? "never"
ENDIF
? "probe", TYPE("nA"), TYPE("nB")
RETURN

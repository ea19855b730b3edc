* Edits the settings that MAIN keeps in its publics.
PROCEDURE Setup
PRIVATE nI
CLEAR
TEXT
   Company name, credit maximum and printer port.
   The region names are stored in capitals.
ENDTEXT
@ 5, 10 SAY "Company     " GET cCompany PICTURE "@!" VALID .NOT. EMPTY(cCompany)
@ 6, 10 SAY "Max. credit " GET nMaxCredit PICTURE "99999" RANGE 100, 99999
@ 7, 10 SAY "Printer     " GET M->cPrinter
READ
NOTE the report prints the region names in capitals
FOR nI = 1 TO 4
   aRegion[nI] = UPPER(aRegion[nI])
NEXT
RETURN

* CheckRange is for the converted GETs that had a RANGE clause: it tells
* whether a value lies between two bounds.
FUNCTION CheckRange
PARAMETERS xValue, xLow, xHigh
RETURN xValue >= xLow .AND. xValue <= xHigh

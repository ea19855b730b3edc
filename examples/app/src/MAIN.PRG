* Customer maintenance: the main menu.
* The publics hold the settings and figures that all modules share.
PUBLIC cCompany, nChoice, gcUser
PUBLIC nMaxCredit, cPrinter, nRepType
PUBLIC nCustCount, nAvgCredit, nRegion
PUBLIC aRegion[4], aBudget[LEN(aRegion)]
cCompany = "Acme Ltd"
gcUser = GETENV("USER")
nMaxCredit = 5000       // changed in Setup
cPrinter = "LPT1"
nRepType = 1
nRegion = 1
STORE 0 TO nCustCount, nAvgCredit
aRegion[1] = "North"
aRegion[2] = "South"
aRegion[3] = "East"
aRegion[4] = "West"
AFILL(aBudget, 10000)
SET KEY -1 TO Lookup
SET COLOR TO W+/B
nChoice = 1
DO WHILE nChoice <> 0
   CLEAR
   @ 1, 10 SAY cCompany
   @ 2, 10 SAY "Customers: " + LTRIM(STR(nCustCount))  && from the last totals
   @ 4, 10 PROMPT "Customers"
   @ 5, 10 PROMPT "Totals"
   @ 6, 10 PROMPT "Report"
   @ 7, 10 PROMPT "Settings"
   @ 8, 10 PROMPT "Quit"
   MENU TO nChoice
   DO CASE
   CASE nChoice = 1
      DO CustEdit
   CASE nChoice = 2
      DO Totals
   CASE nChoice = 3
      DO CustReport
   CASE nChoice = 4
      DO Setup
   OTHERWISE
      nChoice = 0
   ENDCASE
ENDDO
RETURN

* Customer maintenance: the main menu.
PUBLIC cCompany, nChoice
cCompany = "Acme Ltd"
nChoice = 1
DO WHILE nChoice <> 0
   CLEAR
   @ 1, 10 SAY cCompany
   @ 3, 10 PROMPT "Customers"
   @ 4, 10 PROMPT "Totals"
   @ 5, 10 PROMPT "Quit"
   MENU TO nChoice
   DO CASE
   CASE nChoice = 1
      DO CustEdit
   CASE nChoice = 2
      DO Totals
   OTHERWISE
      nChoice = 0
   ENDCASE
ENDDO
RETURN

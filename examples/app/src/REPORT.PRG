* Prints the customer list, or a statement for every customer.
PROCEDURE CustReport
PRIVATE nPage, dPrinted, cFile, cCond
@ 10, 10 PROMPT "Customer list"
@ 11, 10 PROMPT "Statements"
MENU TO nRepType
IF nRepType = 0
   RETURN
ENDIF
nPage = 0
dPrinted = DATE()
cFile = "CUSTOMER"
cCond = "CREDIT > 0"
USE &cFile
SET FILTER TO &cCond
GO TOP
SET PRINTER TO (cPrinter)
SET DEVICE TO PRINTER
DO NewPage
DO WHILE .NOT. EOF()
   IF nRepType = 1
      @ PROW() + 1, 5 SAY NAME
      @ PROW(), 40 SAY CREDIT PICTURE "99,999"
   ELSE
      DO Statement WITH NAME, CREDIT
   ENDIF
   SKIP
ENDDO
EJECT
SET DEVICE TO SCREEN
USE
RETURN

PROCEDURE NewPage
nPage = nPage + 1
@ 1, 5 SAY cCompany
@ 1, 60 SAY "Page " + LTRIM(STR(nPage))
@ 3, 5 SAY "Customer"
RETURN

* The statement form takes every item it can print; the report passes
* the two it has.
PROCEDURE Statement
PARAMETERS cName, nCredit, cStreet, cTown, cPostCode, cPhone, cFax, ;
   cContact, dOpened, dLastOrder, nBalance, nOver30, nOver60, nOver90, ;
   nPaidYtd, nOrdersYtd, cTerms, cRep, cNote
IF PROW() > 50
   DO NewPage
ENDIF
@ PROW() + 2, 5 SAY "Statement for " + cName
@ PROW() + 1, 5 SAY "Credit limit:  " + STR(nCredit)
@ PROW() + 1, 5 SAY "Printed " + DTOC(dPrinted)
RETURN

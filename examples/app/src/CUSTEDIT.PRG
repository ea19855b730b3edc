* Edits the first customer's name and credit limit (adds one if none).
PROCEDURE CustEdit
PRIVATE cName, nLimit
USE CUSTOMER
IF LASTREC() = 0
   APPEND BLANK
   nCustCount = nCustCount + 1
ENDIF
cName = NAME
nLimit = CREDIT
@ 7, 10 SAY "Name  " GET cName PICTURE "@!"
@ 8, 10 SAY "Limit " GET nLimit PICTURE "99999"
READ
IF .NOT. LimitOk()
   nLimit = nMaxCredit
ENDIF
REPLACE NAME WITH cName, CREDIT WITH nLimit
DO ShowLimit WITH 12
USE
RETURN

PROCEDURE ShowLimit
PARAMETERS nRow
@ nRow, 10 SAY "Credit limit of " + TRIM(cName) + ": " + STR(nLimit)
RETURN

* Tells whether the limit being edited is within the maximum.
FUNCTION LimitOk
IF M->nLimit <= nMaxCredit
   RETURN .T.
ENDIF
@ 10, 10 SAY TRIM(cName) + ": the maximum is " + LTRIM(STR(nMaxCredit))
DO ShowLimit WITH 11
RETURN .F.

* Edits the first customer's name and credit limit.
PROCEDURE CustEdit
PRIVATE cName, nLimit
USE CUSTOMER
cName = NAME
nLimit = CREDIT
@ 7, 10 SAY "Name  " GET cName
@ 8, 10 SAY "Limit " GET nLimit PICTURE "99999"
READ
REPLACE NAME WITH cName, CREDIT WITH nLimit
DO ShowLimit
USE
RETURN

PROCEDURE ShowLimit
@ 10, 10 SAY "Credit limit of " + TRIM(cName) + ": " + STR(nLimit)
RETURN

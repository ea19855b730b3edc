* Adds up the credit limits of all customers.
PROCEDURE Totals
PRIVATE nTotal
nTotal = 0
USE CUSTOMER
SUM CREDIT TO nTotal
DO ShowTotal
USE
RETURN

PROCEDURE ShowTotal
@ 12, 10 SAY cCompany + " total credit: " + STR(nTotal)
WAIT
RETURN

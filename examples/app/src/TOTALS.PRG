* Adds up the credit limits of all customers and lists the regions.
PROCEDURE Totals
PRIVATE nTotal
STORE 0 TO nTotal, nCustCount, nAvgCredit
USE CUSTOMER
SUM CREDIT TO nTotal
COUNT TO nCustCount FOR CREDIT > 0
AVERAGE CREDIT TO nAvgCredit FOR CREDIT > 0
USE
CLEAR
CALL ShowTotal WITH "Total credit"
FOR nRegion = 1 TO 4
   DO ShowRegion
NEXT
WAIT
RETURN

PROCEDURE ShowTotal
PARAMETERS cTitle, nRow
IF TYPE("nRow") <> "N"
   nRow = 12            && the default row
ENDIF
@ nRow, 10 SAY cCompany + " " + cTitle + ": " + STR(nTotal)
@ nRow + 1, 10 SAY "Customers with credit: " + STR(nCustCount)
@ nRow + 2, 10 SAY "Average credit:        " + STR(nAvgCredit)
RETURN

PROCEDURE ShowRegion
@ 14 + nRegion, 10 SAY "Region " + aRegion[nRegion]
RETURN

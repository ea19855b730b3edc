PROCEDURE Calc
nTotal = nTotal + 1

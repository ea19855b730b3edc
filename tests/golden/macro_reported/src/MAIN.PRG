* Macros whose text the conversion cannot see
PROCEDURE Main
PRIVATE nQty, cField
nQty = 4
cField = "n" + "Qty"
DO Show
DO Twice WITH "nQty * 2"
RETURN

PROCEDURE Show
? "qty", &cField
RETURN

PROCEDURE Twice
PARAMETERS cExpr
? "twice", &cExpr
RETURN

PROCEDURE Alone
? "alone", &cAny
RETURN

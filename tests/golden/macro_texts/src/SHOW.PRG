PROCEDURE Show
cM = "nLimit * 2"
? "cond", &cCond, "double", &cM, "plain", nPlain
IF &cCond
   ? "over the limit"
ENDIF
RETURN
